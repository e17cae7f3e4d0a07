// swscanf and swprintf of the device's runtime, in the conversions the
// program uses: numbers with widths and signs, strings, %n, white space,
// and the counts they return.
#include "crt/runtime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{

using Text = std::basic_string<WCHAR>;

// ASCII text as units.
Text T(const char *s)
{
    Text out;
    while (*s)
        out += static_cast<WCHAR>(static_cast<unsigned char>(*s++));
    return out;
}

std::string Narrow(const WCHAR *s)
{
    std::string out;
    // A unit of 0x80 or more becomes '?' instead of being cut to its low byte, so a wrong wide
    // unit can't pass for an expected ASCII letter.
    for (; *s; ++s)
        out += *s < 0x80 ? static_cast<char>(*s) : '?';
    return out;
}

// Each number takes at most nine characters, sign and leading zeros included. In
// "1.2.3.0000000300" the fourth reads 000000030, which is 30, and %n gives 6 + 9 = 15. In
// "0000000001.2.3.4" the first reads nine zeros, the next unit is '1' where the format wants '.',
// and the scan ends with one number, 0. White space is skipped before a number but not before a
// '.'.
TEST(SwscanfTest, AddressesScanAsTheDevicesRuntimeScansThem)
{
    struct Case {
        const char *text;
        int result;
        int numbers[4];
        int end; // %n after the fourth number, -1 if not reached
    } cases[] = {
        {"192.168.0.1", 4, {192, 168, 0, 1}, 11},
        {" 1. 2.\t3.\n4 and more", 4, {1, 2, 3, 4}, 11},
        {"-1.+2.-0.300", 4, {-1, 2, 0, 300}, 12},
        {"10.0.0", 3, {10, 0, 0, 0}, -1},
        {"10.0.0.", 3, {10, 0, 0, 0}, -1},
        {"10 .0.0.1", 1, {10, 0, 0, 0}, -1},
        {"ten.0.0.1", 0, {0, 0, 0, 0}, -1},
        {"+.1.1.1", 0, {0, 0, 0, 0}, -1},
        {"", -1, {0, 0, 0, 0}, -1},
        {"   ", -1, {0, 0, 0, 0}, -1},
        {"1.2.3.0000000300", 4, {1, 2, 3, 30}, 15},
        {"0000000001.2.3.4", 1, {0, 0, 0, 0}, -1},
        {"1.2.3.-00000004", 4, {1, 2, 3, -4}, 15},
        {"1.2.3.999999999", 4, {1, 2, 3, 999999999}, 15},
    };
    for (const Case &c : cases) {
        // Preset because a scan that stops early leaves the later arguments untouched; the zeros
        // and -1 in the table check exactly that.
        int n[4] = {0, 0, 0, 0};
        int end = -1;
        Text text = T(c.text);
        int result = wce_swscanf(text.c_str(), T("%9d.%9d.%9d.%9d%n").c_str(), &n[0], &n[1], &n[2],
                                 &n[3], &end);
        // %n is not counted, so a full match gives 4 for five pointers. Input that runs out before
        // the first conversion gives -1, while input that is there but does not match gives 0.
        EXPECT_EQ(result, c.result) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(n[i], c.numbers[i]) << c.text << " number " << i;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

// A width ends a token without any white space: "%5ls" takes "abcde" from "abcdefg", the blank in
// the format then matches nothing, and the second token is "fg", ending at 7.
TEST(SwscanfTest, TokensScanWithWidthsAndPositions)
{
    struct Case {
        const char *format;
        const char *text;
        int result;
        const char *first, *second;
        int firstEnd, secondEnd;
    } cases[] = {
        {"%127ls%n %127ls%n", "10.0.0.1 nas nas.lan", 2, "10.0.0.1", "nas", 8, 12},
        {"%127ls%n %127ls%n", "\t 0.0.0.0\tads\r\n", 2, "0.0.0.0", "ads", 9, 13},
        {"%127ls%n %127ls%n", "lonely", 1, "lonely", "", 6, -1},
        {"%127ls%n %127ls%n", "", -1, "", "", -1, -1},
        {"%127ls%n %127ls%n", " \n", -1, "", "", -1, -1},
        {"%5ls%n %5ls%n", "abcdefghij xy", 2, "abcde", "fghij", 5, 10},
        {"%5ls%n %5ls%n", "abcdefg", 2, "abcde", "fg", 5, 7},
    };
    for (const Case &c : cases) {
        // The first format allows 127 units but these buffers hold 32, so the tokens of a new row
        // must stay below 32 units.
        WCHAR first[32] = {}, second[32] = {};
        int firstEnd = -1, secondEnd = -1;
        Text text = T(c.text);
        int result =
            wce_swscanf(text.c_str(), T(c.format).c_str(), first, &firstEnd, second, &secondEnd);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(Narrow(first), c.first) << c.text;
        EXPECT_EQ(Narrow(second), c.second) << c.text;
        EXPECT_EQ(firstEnd, c.firstEnd) << c.text;
        EXPECT_EQ(secondEnd, c.secondEnd) << c.text;
    }
    // %s is a wide string too, a suppressed conversion is not counted, and
    // a literal that does not match ends the scan.
    WCHAR word[8];
    int number = 0;
    EXPECT_EQ(wce_swscanf(T("ab 12").c_str(), T("%s %d").c_str(), word, &number), 2);
    EXPECT_EQ(Narrow(word), "ab");
    EXPECT_EQ(number, 12);
    EXPECT_EQ(wce_swscanf(T("ab 12").c_str(), T("%*s %d").c_str(), &number), 1);
    // The literal fails before any conversion, yet input was left, so the result is 0 and not -1.
    EXPECT_EQ(wce_swscanf(T("x=5").c_str(), T("y=%d").c_str(), &number), 0);
    EXPECT_EQ(wce_swscanf(T("100%").c_str(), T("%d%%").c_str(), &number), 1);
}

// Where a slot of swscanf's was left untouched.
constexpr int kUntouched = 0x5A5A5A5A;

// A conversion's place for its result: a number, or units.
template <typename Unit> struct Slot {
    int number = kUntouched;
    Unit units[64];
    Slot() { std::fill(std::begin(units), std::end(units), Unit(0xFFFF)); }
};

// The slots as the case's kinds read them: numbers (d, n), strings (s)
// and runs of units (c) that swscanf wrote, "-" for one it left alone.
template <typename Unit> std::string Shown(const char *kinds, const Slot<Unit> *slots)
{
    std::string shown;
    for (size_t i = 0; kinds[i]; ++i) {
        if (i > 0)
            shown += '|';
        const Slot<Unit> &slot = slots[i];
        if (kinds[i] == 'd' || kinds[i] == 'n') {
            shown += slot.number == kUntouched ? "-" : std::to_string(slot.number);
            continue;
        }
        if (slot.units[0] == Unit(0xFFFF)) {
            shown += '-';
            continue;
        }
        for (size_t u = 0;
             u < 64 && slot.units[u] != Unit(0xFFFF) && (kinds[i] == 'c' || slot.units[u]); ++u)
            shown += slot.units[u] < 0x80 ? static_cast<char>(slot.units[u]) : '?';
    }
    return shown;
}

// swscanf's conversions on a table of formats and texts: signs, widths,
// numbers too long for an int, leading white space, no match, a match cut
// short, suppressed conversions and the counts returned.  Where the C
// library's swscanf does as the device's runtime is documented to do, it
// must give the same (its %s and %c are narrow: it is given %ls and %lc).
// Where it does not, the case says so: a number beyond its long (64 bits)
// keeps its low 32 bits here, the end of the text after only a suppressed
// conversion returns 0 here, not EOF, a run of %c cut short by the end is
// not counted here, and %ld and %hd store an int here.
TEST(SwscanfTest, ConversionsAgreeWithTheCLibraryWhereTheDeviceDoes)
{
    struct Case {
        const char *format;
        const char *kinds; // of the conversions that store: d, n, s, c
        const char *text;
        int result;
        const char *stored;
        bool asTheCLibrary;
    } cases[] = {
        {"%9d.%9d.%9d.%9d%n", "ddddn", "192.168.0.1", 4, "192|168|0|1|11", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", " 1. 2.\t3.\n4 x", 4, "1|2|3|4|11", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "-1.+2.-0.300", 4, "-1|2|0|300|12", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "10.0.0", 3, "10|0|0|-|-", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "10.0.0.", 3, "10|0|0|-|-", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "1.2.3.0000000300", 4, "1|2|3|30|15", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "0000000001.2.3.4", 1, "0|-|-|-|-", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "+.1.1.1", 0, "-|-|-|-|-", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "", -1, "-|-|-|-|-", true},
        {"%9d.%9d.%9d.%9d%n", "ddddn", "1.-999999999.3.4", 2, "1|-99999999|-|-|-", true},
        {"%d", "d", "-2147483648", 1, "-2147483648", true},
        {"%d", "d", "   42", 1, "42", true},
        {"%d", "d", "   ", -1, "-", true},
        {"%d", "d", "x1", 0, "-", true},
        {"%d", "d", "2147483648", 1, "-2147483648", true},
        {"%d", "d", "99999999999", 1, "1215752191", true},
        {"%d", "d", "99999999999999999999", 1, "1661992959", false},
        {"%2d%d", "dd", "12345", 2, "12|345", true},
        {"%1d", "d", "-5", 0, "-", true},
        {"%3d%d", "dd", "+1234", 2, "12|34", true},
        {"%d%n", "dn", "7abc", 1, "7|1", true},
        {"%d %d", "dd", "1\n\t 2", 2, "1|2", true},
        {"%d", "d", "+", 0, "-", true},
        {"%127ls%n %127ls%n", "snsn", "10.0.0.1 nas nas.lan", 2, "10.0.0.1|8|nas|12", true},
        {"%127ls%n %127ls%n", "snsn", "\t 0.0.0.0\tads\r\n", 2, "0.0.0.0|9|ads|13", true},
        {"%127ls%n %127ls%n", "snsn", "lonely", 1, "lonely|6|-|-", true},
        {"%127ls%n %127ls%n", "snsn", " \n", -1, "-|-|-|-", true},
        {"%5ls%n %5ls%n", "snsn", "abcdefghij xy", 2, "abcde|5|fghij|10", true},
        {"%5ls%n %5ls%n", "snsn", "abcdefg", 2, "abcde|5|fg|7", true},
        {"%s %d", "sd", "ab 12", 2, "ab|12", true},
        {"%s", "s", "a\x01z\x7f b", 1, "a\x01z\x7f", true},
        {"%*s %d", "d", "ab 12", 1, "12", true},
        {"%*d %d", "d", "5", 0, "-", false},
        {"%*d%n", "n", "5", 0, "1", true},
        {"y=%d", "d", "x=5", 0, "-", true},
        {"x=%d", "d", "x=", -1, "-", true},
        {"%d%%", "d", "100%", 1, "100", true},
        {"%c", "c", " x", 1, " ", true},
        {"%2c%c", "cc", "abc", 2, "ab|c", true},
        {"%3c", "c", "ab", 0, "ab", false},
        {"a b", "", "a   b", 0, "", true},
        {"a b", "", "ab", 0, "", true},
        {"a%d", "d", "b1", 0, "-", true},
        {"%ld %hd", "dd", "3 4", 2, "3|4", false},
        {"%d %q", "d", "3 4", 1, "3", true},
    };
    for (const Case &c : cases) {
        Slot<WCHAR> ours[6];
        void *at[6];
        auto isNumber = [&c](size_t i) {
            return i >= std::strlen(c.kinds) || c.kinds[i] == 'd' || c.kinds[i] == 'n';
        };
        for (size_t i = 0; i < 6; ++i)
            at[i] = isNumber(i) ? static_cast<void *>(&ours[i].number)
                                : static_cast<void *>(ours[i].units);
        int result = wce_swscanf(T(c.text).c_str(), T(c.format).c_str(), at[0], at[1], at[2], at[3],
                                 at[4], at[5]);
        EXPECT_EQ(result, c.result) << c.format << " on \"" << c.text << "\"";
        EXPECT_EQ(Shown(c.kinds, ours), c.stored) << c.format << " on \"" << c.text << "\"";
        if (!c.asTheCLibrary)
            continue;
        // The C library's, on wide text of the same units.
        std::wstring format, text;
        for (const char *f = c.format; *f; ++f) {
            format += wchar_t(static_cast<unsigned char>(*f));
            if (*f != '%')
                continue;
            while (f[1] == '*' || (f[1] >= '0' && f[1] <= '9'))
                format += wchar_t(*++f);
            if (f[1] == 's' || f[1] == 'c')
                format += L'l';
        }
        for (const char *t = c.text; *t; ++t)
            text += wchar_t(static_cast<unsigned char>(*t));
        Slot<wchar_t> theirs[6];
        for (size_t i = 0; i < 6; ++i)
            at[i] = isNumber(i) ? static_cast<void *>(&theirs[i].number)
                                : static_cast<void *>(theirs[i].units);
        EXPECT_EQ(
            std::swscanf(text.c_str(), format.c_str(), at[0], at[1], at[2], at[3], at[4], at[5]),
            result)
            << "the C library, " << c.format << " on \"" << c.text << "\"";
        EXPECT_EQ(Shown(c.kinds, theirs), Shown(c.kinds, ours))
            << "the C library, " << c.format << " on \"" << c.text << "\"";
    }
}

TEST(SwprintfTest, FormatsAsTheDevicesRuntimeFormatsThem)
{
    // The calls pass no size, so each expected text and its terminator must fit in 64 units.
    WCHAR out[64];
    // The formatting call is an argument, so it has already filled `out` when this body compares
    // it.
    auto check = [&](int result, const char *expected, int got) {
        EXPECT_EQ(got, result) << expected;
        EXPECT_EQ(Narrow(out), expected);
    };
    check(11, "192.168.0.1", wce_swprintf(out, T("%d.%d.%d.%d").c_str(), 192, 168, 0, 1));
    check(12, "-7|  -7|-7  ", wce_swprintf(out, T("%d|%4d|%-4d").c_str(), -7, -7, -7));
    // The sign counts towards the width and the zeros go after it: -7 in four places is -007.
    check(10, "-007|0042|", wce_swprintf(out, T("%04d|%04d|").c_str(), -7, 42));
    // The lowest int is written as a cast because the literal 2147483648 does not fit an int, and
    // %d must be given one.
    check(22, "-2147483648 4294967295",
          wce_swprintf(out, T("%d %u").c_str(), int(0x80000000u), 0xFFFFFFFFu));
    check(7, "ff FF %", wce_swprintf(out, T("%x %X %%").c_str(), 255, 255));
    Text path = T("\\HOSTS");
    check(26, "Cannot open file '\\HOSTS'!",
          wce_swprintf(out, T("Cannot open file '%ls'!").c_str(), path.c_str()));
    check(8, "[ab][ab]",
          wce_swprintf(out, T("[%.2s][%s]").c_str(), T("abc").c_str(), T("ab").c_str()));
    check(5, "  abc", wce_swprintf(out, T("%*ls").c_str(), 5, T("abc").c_str()));
    check(1, "x", wce_swprintf(out, T("%c").c_str(), 'x'));
    check(28, "Comm\\Tcpip\\Hosts\\nas.example",
          wce_swprintf(out, T("Comm\\Tcpip\\%ls\\%ls").c_str(), T("Hosts").c_str(),
                       T("nas.example").c_str()));
    check(12, "<>(null)0|-1",
          wce_swprintf(out, T("<%s>%ls%i|%d").c_str(), T("").c_str(),
                       static_cast<const WCHAR *>(nullptr), 0, -1));
    // A null string is treated as the text "(null)", so precision 3 cuts it to "(nu" and width 8
    // puts two blanks before it.
    check(14, "(nu|  (null)|%",
          wce_swprintf(out, T("%.3s|%8s|%%").c_str(), static_cast<const WCHAR *>(nullptr),
                       static_cast<const WCHAR *>(nullptr)));
    // An unknown conversion gives -1, but the text before it stays in the buffer, terminated.
    check(-1, "a", wce_swprintf(out, T("a%q").c_str()));
}

// A string argument as each side takes it: units for swprintf here, wchar_t
// for the C library's; a null pointer when made from nullptr.
struct Str {
    explicit Str(const char *text) : null(text == nullptr)
    {
        for (; text && *text; ++text) {
            units += static_cast<WCHAR>(static_cast<unsigned char>(*text));
            wide += wchar_t(static_cast<unsigned char>(*text));
        }
    }
    bool null;
    Text units;
    std::wstring wide;
};

int ForUs(int value)
{
    return value;
}
unsigned ForUs(unsigned value)
{
    return value;
}
const WCHAR *ForUs(const Str &s)
{
    return s.null ? nullptr : s.units.c_str();
}
int ForTheCLibrary(int value)
{
    return value;
}
unsigned ForTheCLibrary(unsigned value)
{
    return value;
}
const wchar_t *ForTheCLibrary(const Str &s)
{
    return s.null ? nullptr : s.wide.c_str();
}

// The format as the C library's swprintf reads it: its %s and %c are
// narrow, so they are given as %ls and %lc.
std::wstring ForTheCLibrary(const char *format)
{
    std::wstring wide;
    for (const char *f = format; *f; ++f) {
        wide += wchar_t(static_cast<unsigned char>(*f));
        if (*f != '%')
            continue;
        while (f[1] == '-' || f[1] == '0' || f[1] == '*' || f[1] == '.' ||
               (f[1] >= '1' && f[1] <= '9'))
            wide += wchar_t(*++f);
        if (f[1] == 's' || f[1] == 'c')
            wide += L'l';
    }
    return wide;
}

// Formats into a buffer of exactly the result's units and its terminator
// (on the heap: a unit written past it is caught under the sanitizers), and
// into one with room to spare where nothing past the terminator may change;
// both give `expected` and its length.  Where the C library does as the
// device's runtime is documented to do, its swprintf must give the same.
template <typename... Args>
void ExpectFormatted(const char *format, const char *expected, bool asTheCLibrary,
                     const Args &...args)
{
    Text units = T(format);
    const int length = static_cast<int>(std::strlen(expected));
    std::vector<WCHAR> exact(static_cast<size_t>(length) + 1, WCHAR(0x7777));
    EXPECT_EQ(wce_swprintf(exact.data(), units.c_str(), ForUs(args)...), length) << format;
    EXPECT_EQ(Narrow(exact.data()), expected) << format;
    std::vector<WCHAR> roomy(static_cast<size_t>(length) + 9, WCHAR(0x7777));
    EXPECT_EQ(wce_swprintf(roomy.data(), units.c_str(), ForUs(args)...), length) << format;
    EXPECT_EQ(Narrow(roomy.data()), expected) << format;
    for (size_t i = static_cast<size_t>(length) + 1; i < roomy.size(); ++i)
        EXPECT_EQ(roomy[i], WCHAR(0x7777)) << format << ": unit " << i << " past the terminator";
    if (!asTheCLibrary)
        return;
    std::vector<wchar_t> theirs(static_cast<size_t>(length) + 9, L'\x7777');
    EXPECT_EQ(std::swprintf(theirs.data(), theirs.size(), ForTheCLibrary(format).c_str(),
                            ForTheCLibrary(args)...),
              length)
        << "the C library, " << format;
    std::string shown;
    for (const wchar_t *w = theirs.data(); *w; ++w)
        shown += *w < 0x80 ? static_cast<char>(*w) : '?';
    EXPECT_EQ(shown, expected) << "the C library, " << format;
}

// Each conversion with and without flags, widths and precisions, signs,
// the extremes of int and unsigned, %%, %c, literal text around and between
// conversions and a null string.  The C library agrees except on a null
// string (it writes nothing for "(null)" cut short by a precision).
TEST(SwprintfTest, ConversionsAgreeWithTheCLibraryWhereTheDeviceDoes)
{
    const Str host("ads.tracker-0001.example.com"), set("Hosts"), empty(""), abc("abc"),
        none(nullptr);
    ExpectFormatted("", "", true);
    ExpectFormatted("plain text, no conversion", "plain text, no conversion", true);
    ExpectFormatted("\x01!\"#$ \t%d$#\"! \x1f%d~\x7f", "\x01!\"#$ \t5$#\"! \x1f-6~\x7f", true, 5,
                    -6);
    ExpectFormatted("Comm\\Tcpip\\%ls\\%ls", "Comm\\Tcpip\\Hosts\\ads.tracker-0001.example.com",
                    true, set, host);
    ExpectFormatted("Comm\\Tcpip\\%ls", "Comm\\Tcpip\\Hosts", true, set);
    ExpectFormatted("%s%s%s", "abcabc", true, abc, empty, abc);
    ExpectFormatted("%ls", "", true, empty);
    ExpectFormatted("[%5s|%-5s|%.2s|%.0s|%.9s|%2s]", "[  abc|abc  |ab||abc|abc]", true, abc, abc,
                    abc, abc, abc, abc);
    ExpectFormatted("[%*s|%-*s|%*s|%.*s|%.*s]", "[  abc|abc |abc  |a|abc]", true, 5, abc, 4, abc,
                    -5, abc, 1, abc, -1, abc);
    ExpectFormatted("%s|%ls", "(null)|(null)", true, none, none);
    ExpectFormatted("%.3s|%8s|%-7s.", "(nu|  (null)|(null) .", false, none, none, none);
    ExpectFormatted("%d.%d.%d.%d", "0.0.0.0", true, 0, 0, 0, 0);
    ExpectFormatted("%d.%d.%d.%d", "192.168.10.255", true, 192, 168, 10, 255);
    ExpectFormatted("%d.%d.%d.%d", "9.10.99.100", true, 9, 10, 99, 100);
    ExpectFormatted("%d|%d|%d|%d|%d", "999|1000|9999|10000|123456789", true, 999, 1000, 9999, 10000,
                    123456789);
    ExpectFormatted("%d|%i|%d|%d", "2147483647|-2147483648|-1|-10", true, INT_MAX, INT_MIN, -1,
                    -10);
    ExpectFormatted("%d|%d|%d", "-9|-99|-100", true, -9, -99, -100);
    ExpectFormatted("%u|%u|%u", "0|4294967295|2147483648", true, 0u, UINT_MAX, 0x80000000u);
    ExpectFormatted("%x|%X|%x|%X", "0|FF|ffffffff|80000000", true, 0u, 255u, UINT_MAX, 0x80000000u);
    ExpectFormatted("[%4d|%-4d|%04d|%-04d|%1d|%04d]", "[  -7|-7  |-007|-7  |-7|0042]", true, -7, -7,
                    -7, -7, -7, 42);
    ExpectFormatted("[%12d|%012d|%*d|%*d]", "[ -2147483648|-02147483648|  5|5  ]", true, INT_MIN,
                    INT_MIN, 3, 5, -3, 5);
    ExpectFormatted("[%5u|%-5x|%05X|%08x]", "[   42|ff   |000FF|0000abcd]", true, 42u, 255u, 255u,
                    0xABCDu);
    ExpectFormatted("[%c|%3c|%-3c|%c]", "[x|  y|z  |%]", true, int('x'), int('y'), int('z'),
                    int('%'));
    ExpectFormatted("%%|%d%%|%%%s%%", "%|100%|%abc%", true, 100, abc);
    ExpectFormatted("Successfully imported %d hosts!", "Successfully imported 149953 hosts!", true,
                    149953);
}

// A %ls without flags is copied whole at once: every length up to past a
// host name's 127 units, each written exactly, the terminator after it and
// nothing beyond.
TEST(SwprintfTest, AStringOfAnyLengthIsWrittenWhole)
{
    for (size_t length = 0; length <= 130; ++length) {
        Text text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(static_cast<WCHAR>(u'a' + i % 26));
        std::vector<WCHAR> out(length + 8, WCHAR(0x7777));
        ASSERT_EQ(wce_swprintf(out.data(), T("[%ls]").c_str(), text.c_str()),
                  static_cast<int>(length + 2));
        EXPECT_EQ(Text(out.data()), T("[") + text + T("]")) << length;
        EXPECT_EQ(out[length + 3], WCHAR(0x7777)) << "nothing past the terminator";
    }
}

} // namespace
