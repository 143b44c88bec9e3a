/*
 * Checks how optional system libraries are loaded at run time and what a caller learns when one is
 * absent. The tests ask for a file name that should not exist, or for a real library that lacks
 * the wanted functions, and compare the message that results. The chosen file names are shared by
 * the whole process, so a test that changes them holds a guard that puts the defaults back.
 */
#include <gtest/gtest.h>

#include "platform/cairo_library.h"
#include "platform/cups_library.h"
#include "platform/cups_queues.h"
#include "platform/shared_library.h"

namespace kv {
namespace {

constexpr const char* kNoSuchLibrary = "libkv-no-such-library.so.9";

TEST(SharedLibrary, AMissingFileOrFunctionIsRefusedWithItsName) {
  SharedLibrary none;
  EXPECT_FALSE(none.open(kNoSuchLibrary));
  EXPECT_FALSE(none.is_open());
  EXPECT_NE(none.error().find(kNoSuchLibrary), std::string::npos) << none.error();

  SharedLibrary libc;
  ASSERT_TRUE(libc.open("libc.so.6")) << libc.error();
  size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(libc.bind(length, "strlen"));
  EXPECT_EQ(length("four"), 4u);
  int (*missing)() = nullptr;
  EXPECT_FALSE(libc.bind(missing, "kv_no_such_function"));
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(libc.error(), "kv_no_such_function missing");
}

// Puts the real library files back after a test that named others.
struct RealFilesAfter {
  // Runs also when a failed ASSERT leaves the test early, so the missing names never carry over
  // into the next test.
  ~RealFilesAfter() {
    set_cairo_library_files({}, {});
    set_cups_library_file({});
  }
};

TEST(CairoLibrary, EitherMissingLibraryIsNamedWithItsPackageAndTheRealOnesLoad) {
  RealFilesAfter restore;
  const struct {
    const char* cairo;
    const char* fontconfig;
    const char* message;
  } cases[] = {
      {kNoSuchLibrary, "", "PDF output needs libcairo2: cannot load libkv-no-such-library.so.9"},
      {"", kNoSuchLibrary,
       "PDF output needs libfontconfig1: cannot load libkv-no-such-library.so.9"},
      // A library that loads but lacks the functions.
      {"libc.so.6", "", "PDF output needs a newer libcairo2: cairo_create missing"},
  };
  for (const auto& c : cases) {
    // Naming files drops the earlier answer: each pass reports the message of its own row, and
    // after the loop the real libraries load although three attempts have failed.
    set_cairo_library_files(c.cairo, c.fontconfig);
    EXPECT_EQ(cairo_library(), nullptr) << c.message;
    EXPECT_EQ(cairo_library_error(), c.message);
    // Asked again, the answer stands.
    EXPECT_EQ(cairo_library(), nullptr);
  }
  set_cairo_library_files({}, {});
  const CairoLibrary* lib = cairo_library();
  ASSERT_NE(lib, nullptr) << cairo_library_error();
  EXPECT_TRUE(cairo_library_error().empty());
  // The table holds working functions.
  cairo_matrix_t m;
  // Different factors for the two axes show that the right function was bound, with its arguments
  // in order.
  lib->cairo_matrix_init_scale(&m, 2, 3);
  EXPECT_EQ(m.xx, 2);
  EXPECT_EQ(m.yy, 3);
}

TEST(CupsLibrary, WithoutTheLibraryThereAreNoQueuesAndAJobSaysWhy) {
  RealFilesAfter restore;
  set_cups_library_file(kNoSuchLibrary);
  const auto queues = make_cups_queues();
  // The list has no way to give a reason and is just empty; the reason comes when a queue is
  // opened.
  EXPECT_TRUE(queues->list().empty());
  const QueueOpen opened = queues->open("office");
  EXPECT_EQ(opened.job, nullptr);
#if KV_TEST_CUPS
  EXPECT_EQ(opened.error,
            "Print spooler queues need libcups2: cannot load " + std::string(kNoSuchLibrary));
#else
  EXPECT_FALSE(opened.error.empty());
#endif
}

}  // namespace
}  // namespace kv
