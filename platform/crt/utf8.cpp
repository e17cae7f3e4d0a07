// utf8.cpp - UTF-16 units at the layer's edges.
#include "crt/utf8.h"

#include <cwctype>

namespace wce
{

namespace
{

bool IsHigh(char32_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}

bool IsLow(char32_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

} // namespace

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Surrogates pass through here as well: D800 becomes ED A0 80, the form Utf16Of takes back
        // under LoneHalf::Keep.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string &out, char32_t c)
{
    if (c >= 0x10000) {
        // The 20 bits left are split ten and ten: U+1F600 leaves F600, which gives D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        return;
    }
    out += static_cast<char16_t>(c);
}

// `pos` must be below the text's size. The caller moves on by `units`, which is 2 only for a high
// half directly followed by a low one.
char32_t CharacterAt(std::u16string_view text, size_t pos, size_t &units, LoneHalf lone)
{
    char32_t c = text[pos];
    units = 1;
    if (IsHigh(c) && pos + 1 < text.size() && IsLow(text[pos + 1])) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
    }
    if ((IsHigh(c) || IsLow(c)) && lone == LoneHalf::Replace)
        return 0xFFFD;
    return c;
}

std::string Utf8Of(std::u16string_view text, LoneHalf lone)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t units;
        char32_t c = CharacterAt(text, pos, units, lone);
        AppendUtf8(out, c);
        pos += units;
    }
    return out;
}

std::optional<std::u16string> Utf16Of(std::string_view bytes, LoneHalf lone)
{
    std::u16string out;
    out.reserve(bytes.size());
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t pos = 0; pos < bytes.size();) {
        unsigned char lead = byte(pos);
        size_t length = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC2 ? 2
                                       : 0;
        if (length == 0 || lead > 0xF4 || pos + length > bytes.size())
            return std::nullopt;
        // The shifted mask keeps the lead's payload bits: it is 0x0F for three bytes, so E2 gives
        // 2.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            if ((byte(pos + i) & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (byte(pos + i) & 0x3F);
        }
        // Overlong forms are caught by value: E0 80 80 decodes to 0, below the 0x800 that three
        // bytes must reach.
        static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF)
            return std::nullopt;
        if ((IsHigh(c) || IsLow(c)) && lone == LoneHalf::Replace)
            return std::nullopt;
        AppendUtf16(out, c);
        pos += length;
    }
    return out;
}

// Decoding is all or nothing: one malformed byte sends the whole text to the fallback, where every
// byte from 0x80 up becomes its own U+FFFD. C3 A9 FF therefore gives three, though C3 A9 alone is
// a valid character.
std::u16string Units(std::string_view text)
{
    std::optional<std::u16string> units = Utf16Of(text);
    if (units)
        return *units;
    std::u16string out;
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD';
    return out;
}

char16_t UpperUnit(char16_t c)
{
    if (IsHigh(c) || IsLow(c))
        return c;
    char32_t upper = static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
    // A mapping that does not fit one unit is dropped and `c` stays, so a text keeps its length
    // when converted unit by unit.
    return upper < 0x10000 ? static_cast<char16_t>(upper) : c;
}

char16_t LowerUnit(char16_t c)
{
    if (IsHigh(c) || IsLow(c))
        return c;
    char32_t lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
    return lower < 0x10000 ? static_cast<char16_t>(lower) : c;
}

void CopyUnits(char16_t *to, const char16_t *from, size_t capacity)
{
    // Without room for even the terminator, nothing is written.
    if (capacity == 0)
        return;
    size_t i = 0;
    // The capacity is tested before the read, so `from` needs a terminator only if it is shorter
    // than capacity - 1 units. With capacity 1 the result is empty.
    for (; i + 1 < capacity && from[i]; ++i)
        to[i] = from[i];
    to[i] = 0;
}

} // namespace wce
