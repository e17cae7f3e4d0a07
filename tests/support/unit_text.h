// unit_text.h - the API's UTF-16 text in tests: comparing it (gtest's
// string comparisons know no char16_t) and making it from numbers.  The
// same on Linux, where WCHAR is char16_t in the layer's units, and in the
// Win32 build of the tests, where it is wchar_t.
#ifndef FERROWYN_TEST_UNIT_TEXT_H
#define FERROWYN_TEST_UNIT_TEXT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#define EXPECT_TEXT_EQ(actual, expected)                                                           \
    EXPECT_EQ(std::basic_string<WCHAR>(actual), std::basic_string<WCHAR>(expected))
#define ASSERT_TEXT_EQ(actual, expected)                                                           \
    ASSERT_EQ(std::basic_string<WCHAR>(actual), std::basic_string<WCHAR>(expected))

namespace test_support
{

// The decimal digits of `n` as units.
inline std::basic_string<WCHAR> Decimal(long long n)
{
    std::string digits = std::to_string(n);
    return std::basic_string<WCHAR>(digits.begin(), digits.end());
}

// `prefix` followed by the digits of `n` ("h12").
inline std::basic_string<WCHAR> Numbered(const WCHAR *prefix, long long n)
{
    std::basic_string<WCHAR> text = prefix;
    text += Decimal(n);
    return text;
}

} // namespace test_support

#endif
