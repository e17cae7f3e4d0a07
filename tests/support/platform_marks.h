// Marks for tests that are built for Linux and for Win32 alike (the Win32
// build runs them under Wine, against the real implementation).
//
//   DIFFERS_ON_WIN32("why")  the real implementation behaves otherwise for
//       a reason of the platforms (listed in tests/DIFFERENCES.md); the
//       test still runs there and must fail, as a `todo` of Wine's own
//       tests must: a marked test that passes is reported as an error.
//   LINUX_ONLY("why")        the test reaches into what only our layer
//       has (its diagnostics); the Win32 build skips it.
//
// Both go first in the test body.  On Linux they do nothing.
#ifndef FERROWYN_TESTS_PLATFORM_MARKS_H
#define FERROWYN_TESTS_PLATFORM_MARKS_H

#include <gtest/gtest.h>

#if defined(_WIN32)
#define DIFFERS_ON_WIN32(why) ::testing::Test::RecordProperty("differs_on_win32", why)
#define LINUX_ONLY(why) GTEST_SKIP() << "linux only: " << (why)
#else
#define DIFFERS_ON_WIN32(why) ((void)0)
#define LINUX_ONLY(why) ((void)0)
#endif

#endif
