/*
 * Converts between UTF-8 and 16-bit text, and between byte lists and their hex or dotted spelling.
 * Decoding builds one code point at a time and appends it as one or two units; encoding and
 * quoting walk the units back into code points through one shared helper. The parsers take the
 * whole input or nothing: a failure yields nullopt, not a partial result. No state is kept between
 * calls.
 */
#include "scenario/text.h"

#include <cstdio>

namespace wce::driver
{

namespace
{

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

void AppendWide(std::u16string &out, char32_t c)
{
    if constexpr (sizeof(char16_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            // The 20 bits left after the subtraction are split ten and ten: U+1F600 leaves 0xF600
            // and becomes 0xD83D 0xDE00.
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<char16_t>(c);
}

// The UTF-8 bytes of `c` (below 0x110000).
void AppendUtf8(std::string &out, char32_t c)
{
    // The number of continuation bytes, which also picks the lead mark and its shift: U+20AC has 2
    // and is written E2 82 AC.
    int tail = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    static constexpr unsigned char kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[tail] | (c >> (6 * tail)));
    for (int k = tail - 1; k >= 0; --k)
        out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
}

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The character at `i` (a pair is one; a lone half is U+FFFD), `i` moved
// past it.
char32_t NextCharacter(std::u16string_view text, size_t &i)
{
    auto c = static_cast<char32_t>(text[i++]);
    // The size test must precede the look at text[i]. If no low half follows, `i` stays on the
    // next unit, which is then read as a character of its own.
    if (c >= 0xD800 && c < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i++]) - 0xDC00);
    return IsSurrogate(c) ? 0xFFFD : c;
}

} // namespace

std::optional<std::u16string> DecodeUtf8(std::string_view bytes)
{
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        // A continuation byte in lead position, or a lead of 0xF8 and above, gets length 0 and is
        // refused.
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        if (length == 0 || i + length > bytes.size())
            return std::nullopt;
        // The mask drops the length marker: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!IsContinuation(next))
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
        if (c < kSmallest[length] || c > 0x10FFFF || IsSurrogate(c))
            return std::nullopt;
        AppendWide(out, c);
        i += length;
    }
    return out;
}

std::string EncodeUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, NextCharacter(text, i));
    return out;
}

std::string Quote(std::u16string_view text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        char32_t c = NextCharacter(text, i);
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Only codes up to 0x7F get here, so the escape takes four characters and its
            // terminator.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

std::string HexBytes(const std::vector<uint8_t> &bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view hex)
{
    // Empty input passes and gives an empty list.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> ParseDottedAddress(std::string_view text)
{
    std::vector<uint8_t> bytes;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part runs to the end of the text, so in 1.2.3.4.5 it is "4.5" and ParseCount
        // refuses the dot.
        size_t end = part < 3 ? text.find('.', start) : text.size();
        if (end == std::string_view::npos)
            return std::nullopt;
        auto number = ParseCount(text.substr(start, end - start), 255);
        if (!number)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(*number));
        start = end + 1;
    }
    return bytes;
}

std::optional<long> ParseCount(std::string_view text, long max)
{
    // Nine digits reach at most 999999999, which fits a 32-bit long, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

} // namespace wce::driver
