// Text mode's decoding, fed the bytes of a file in two pieces cut at every
// point: a character of several bytes, a UTF-16 pair, a byte-order mark
// and a CR LF read the same wherever the cut falls.
#include "crt/text_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using wce::crt::LineEnds;
using wce::crt::Piece;
using wce::crt::TextDecoder;
using wce::crt::TextUnits;

// Gives the expected text in the width WCHAR has here. With two-byte units U+1F600 is split: less
// 0x10000 it is 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
TextUnits Units(std::u32string_view text)
{
    TextUnits units;
    for (char32_t c : text) {
        if (sizeof(WCHAR) == 2 && c >= 0x10000) {
            units += static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<WCHAR>(c);
        }
    }
    return units;
}

// `text` (ASCII) as UTF-16 without a byte-order mark.
std::string Utf16Unmarked(std::string_view text, bool bigEndian)
{
    std::string bytes;
    for (char c : text) {
        if (bigEndian)
            bytes += '\0';
        bytes += c;
        if (!bigEndian)
            bytes += '\0';
    }
    return bytes;
}

// ASCII bytes, NULs among them, as the characters UTF-8 makes of them.
std::u32string Ascii(std::string_view bytes)
{
    return std::u32string(bytes.begin(), bytes.end());
}

TextUnits DecodeWhole(std::string_view bytes, LineEnds lineEnds = LineEnds::Text)
{
    TextDecoder decoder(lineEnds);
    TextUnits out;
    decoder.Decode(bytes, Piece::Last, out);
    return out;
}

TEST(TextDecoderTest, EveryCutReadsAsTheWhole)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {"UTF-8 of two, three and four bytes", "a\xC3\xA9z\xE2\x82\xAC\xF0\x9F\x98\x80.",
         U"a\u00E9z\u20AC\U0001F600."},
        {"CR LF, a lone CR and CR CR LF", "a\r\nb\rc\r\r\nd\r", U"a\nb\rc\r\nd\r"},
        {"a UTF-8 mark", "\xEF\xBB\xBFx\r\n", U"x\n"},
        {"UTF-16 little endian with a pair and CR LF",
         std::string("\xFF\xFE"
                     "a\0=\xD8\x00\xDE\r\0\n\0",
                     12),
         U"a\U0001F600\n"},
        {"UTF-16 big endian", std::string("\xFE\xFF\xD8=\xDE\x00\0\r\0\n", 10), U"\U0001F600\n"},
        {"stray bytes", "\xFFok\xE2\x82 \xC0\x80\xED\xA0\x80",
         U"\uFFFDok\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a NUL", std::string("a\0b\r\n", 5), std::u32string(U"a\0b\n", 4)},
        {"a cut sequence at the end", "x\xF0\x9F\x98", U"x\uFFFD\uFFFD\uFFFD"},
        {"an odd byte after UTF-16", std::string("\xFF\xFEy\0z", 5), U"y\uFFFD"},
        {"a lone surrogate in UTF-16", std::string("\xFF\xFE\x00\xD8x\0", 6), U"\uFFFDx"},
        // Without a mark: the first 64 bytes decide, whatever follows.
        {"UTF-16 little endian without a mark, a euro sign past 64 bytes",
         Utf16Unmarked("10.0.0.1 a-host-name-of-some-length.example\r\n", false) + "\xAC\x20",
         U"10.0.0.1 a-host-name-of-some-length.example\n\u20AC"},
        {"UTF-16 big endian without a mark, four bytes", Utf16Unmarked("ab", true), U"ab"},
        {"UTF-16 little endian without a mark, an odd byte at the end",
         Utf16Unmarked("ab", false) + "c", U"ab\uFFFD"},
        {"three bytes are too few to tell", std::string("a\0b", 3), Ascii(std::string("a\0b", 3))},
        {"a NUL at an even offset too", std::string("a\0\0\0b\0", 6),
         Ascii(std::string("a\0\0\0b\0", 6))},
        {"no NUL in the last pair of the first 64 bytes",
         Utf16Unmarked(std::string(31, 'x'), false) + "yz" + Utf16Unmarked("w", false),
         Ascii(Utf16Unmarked(std::string(31, 'x'), false) + "yz" + Utf16Unmarked("w", false))},
    };
    for (const Case &c : cases) {
        TextUnits expected = Units(c.text);
        EXPECT_EQ(DecodeWhole(c.bytes), expected) << c.what;
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            TextDecoder decoder;
            TextUnits out;
            decoder.Decode(std::string_view(c.bytes).substr(0, cut), Piece::More, out);
            decoder.Decode(std::string_view(c.bytes).substr(cut), Piece::Last, out);
            EXPECT_EQ(out, expected) << c.what << ", cut after byte " << cut;
        }
        // And fed one byte at a time.
        TextDecoder decoder;
        TextUnits out;
        for (char byte : c.bytes)
            decoder.Decode(std::string_view(&byte, 1), Piece::More, out);
        decoder.Decode({}, Piece::Last, out);
        EXPECT_EQ(out, expected) << c.what << ", byte by byte";
    }
}

// A run of ASCII is taken eight bytes at a time: whatever ends it (a CR
// of a CR LF, a lone CR, a byte above 0x7F, a cut between pieces) is found
// at every place within and across those eight, and a NUL is a character
// like any other.
TEST(TextDecoderTest, WhatEndsAnAsciiRunIsFoundAtEveryPlace)
{
    struct Ender {
        const char *what;
        std::string bytes;
        std::u32string text;
    } enders[] = {
        {"CR LF", "\r\n", U"\n"},
        {"a lone CR", "\r", U"\r"},
        {"a two-byte character", "\xC3\xA9", U"\u00E9"},
        {"a stray byte", "\xFF", U"\uFFFD"},
        {"a NUL", std::string("\0", 1), std::u32string(U"\0", 1)},
        {"nothing", "", U""},
    };
    const std::string ascii = "0.0.0.0 ad-17.example.com tail";
    for (const Ender &ender : enders) {
        for (size_t at = 0; at <= 20; ++at) {
            std::string bytes = ascii.substr(0, at) + ender.bytes + ascii.substr(at);
            TextUnits expected =
                Units(Ascii(ascii.substr(0, at)) + ender.text + Ascii(ascii.substr(at)));
            EXPECT_EQ(DecodeWhole(bytes), expected) << ender.what << " after " << at;
            for (size_t cut : {at, at + 1, size_t(8), size_t(9)}) {
                TextDecoder decoder;
                TextUnits out;
                decoder.Decode(std::string_view(bytes).substr(0, cut), Piece::More, out);
                decoder.Decode(std::string_view(bytes).substr(std::min(cut, bytes.size())),
                               Piece::Last, out);
                EXPECT_EQ(out, expected) << ender.what << " after " << at << ", cut at " << cut;
            }
        }
    }
}

TEST(TextDecoderTest, BinaryModeKeepsMarksAndLineEnds)
{
    // The mark is still decoded, as U+FEFF, but kept.
    EXPECT_EQ(DecodeWhole("\xEF\xBB\xBFz\r\n", LineEnds::Binary), Units(U"\uFEFFz\r\n"));
    // FF FE does not switch to UTF-16 here: it is two stray bytes.
    EXPECT_EQ(DecodeWhole("\xFF\xFE", LineEnds::Binary), Units(U"\uFFFD\uFFFD"));
}

} // namespace
