// reg_text.cpp - conversions between the tool's text forms.
#include "reg_text.h"

#include <cstring>

#include "crt/utf8.h"

namespace ferrowyn_device
{

namespace
{

// Converts text between the API's WCHAR strings, UTF-16, UTF-8 and code page 1252, with UTF-16 as
// the form in the middle. WCHAR may be two bytes wide or wider, so the wide conversions choose at
// compile time between copying units and joining or splitting surrogate pairs. The functions on
// value data build on these and give data with half a unit back unchanged.
bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code points 0x80 to 0x9F of code page 1252; 0 where it has none.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::u16string Utf16FromWide(const WCHAR *text, size_t length)
{
    std::u16string out;
    for (size_t i = 0; i < length; ++i) {
        if constexpr (sizeof(WCHAR) == 2)
            out += static_cast<char16_t>(text[i]);
        else
            wce::AppendUtf16(out, static_cast<char32_t>(text[i]));
    }
    return out;
}

// Where WCHAR has two bytes, surrogate pairs stay as two units; where it is wider, each pair
// becomes one character. A half without its partner is passed on as its own value.
WString WideFromUtf16(std::u16string_view text)
{
    WString out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if constexpr (sizeof(WCHAR) != 2) {
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                // The extra ++i skips the low half just used.
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
        }
        out += static_cast<WCHAR>(c);
    }
    return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes)
{
    return wce::Utf16Of(bytes, wce::LoneHalf::Replace);
}

std::string Utf8FromUtf16(std::u16string_view text)
{
    return wce::Utf8Of(text, wce::LoneHalf::Replace);
}

// All or nothing: one character outside the code page discards the whole result, which lets the
// writer use this as a test too.
std::optional<std::string> AnsiFromUtf16(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        size_t slot = 0;
        // The slot found is the byte's distance from 0x80: 0x2013 stands in slot 22 and becomes
        // 0x96.
        while (slot < 32 && (kAnsiHigh[slot] == 0 || kAnsiHigh[slot] != c))
            ++slot;
        if (slot == 32)
            return std::nullopt;
        out += static_cast<char>(0x80 + slot);
    }
    return out;
}

std::u16string Utf16FromAnsi(std::string_view bytes)
{
    std::u16string out;
    for (char byte : bytes) {
        auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b < 0xA0 && kAnsiHigh[b - 0x80] != 0)
            out += kAnsiHigh[b - 0x80];
        else
            out += static_cast<char16_t>(b); // the five unassigned bytes keep their value
    }
    return out;
}

std::string Utf16LeFromDeviceText(std::string_view data)
{
    if (data.size() % sizeof(WCHAR) != 0)
        return std::string(data);
    WString units(data.size() / sizeof(WCHAR), 0);
    // Copied rather than cast, since the bytes of a string_view need not be aligned for WCHAR.
    std::memcpy(units.data(), data.data(), data.size());
    std::string out;
    for (char16_t unit : Utf16FromWide(units.data(), units.size())) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string DeviceTextFromUtf16Le(std::string_view data)
{
    if (data.size() % 2 != 0)
        return std::string(data);
    std::u16string text;
    for (size_t i = 0; i < data.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                      static_cast<unsigned char>(data[i + 1]) << 8);
    WString units = WideFromUtf16(text);
    return std::string(reinterpret_cast<const char *>(units.data()), units.size() * sizeof(WCHAR));
}

// The writer and the parser both ask this to decide which hex data is converted for REGEDIT4; the
// two must agree, or data would not survive the round trip.
bool IsTextType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

} // namespace ferrowyn_device
