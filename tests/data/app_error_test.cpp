/*
 * Looks up the texts of four error codes: 2 and 39 have a message of their own, while 55 and -1
 * lie outside the table and share "Undefined error".
 */
#include "data/app_error.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(AppError, OutOfRangeCodesGiveTheCatchAll) {
  EXPECT_EQ(std::string(app_error_text(static_cast<AppError>(2))), "No Tournament selected");
  EXPECT_EQ(std::string(app_error_text(static_cast<AppError>(39))), "Record Limit Exceeded");
  EXPECT_EQ(std::string(app_error_text(static_cast<AppError>(55))), "Undefined error");
  EXPECT_EQ(std::string(app_error_text(static_cast<AppError>(-1))), "Undefined error");
}

}  // namespace
}  // namespace kv
