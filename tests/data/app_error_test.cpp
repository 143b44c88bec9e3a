/*
 * Checks that app_error_text gives exact texts for two known codes and falls back to "Undefined
 * error" for 55 and -1.
 */
#include "data/app_error.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(AppError, OutOfRangeCodesGiveTheCatchAll) {
  EXPECT_EQ(std::string(app_error_text(2)), "No Tournament selected");
  EXPECT_EQ(std::string(app_error_text(39)), "Record Limit Exceeded");
  EXPECT_EQ(std::string(app_error_text(55)), "Undefined error");
  EXPECT_EQ(std::string(app_error_text(-1)), "Undefined error");
}

}  // namespace
}  // namespace kv
