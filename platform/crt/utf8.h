// utf8.h - text of the API (UTF-16 units, char16_t) at the layer's edges:
// UTF-8 for files, names on the host, transcripts and the terminal, and
// code points for displays.  Shared by every service that meets them.
//
// A lone half of a surrogate pair (a text cut at its capacity can end in
// one, as on the device) is kept where text must come back as it was
// (LoneHalf::Keep: its three-byte form, as for any other unit) and shown
// as U+FFFD where a person reads it (LoneHalf::Replace).
#ifndef WCE_CRT_UTF8_H
#define WCE_CRT_UTF8_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wce
{

enum class LoneHalf { Keep, Replace };

// Appends the UTF-8 bytes of `c` (any value below 0x110000, surrogates
// included: callers decide what they let through).
void AppendUtf8(std::string &out, char32_t c);

// Appends the UTF-16 units of `c`.
void AppendUtf16(std::u16string &out, char32_t c);

// The character at `pos` of `text` and the units it takes (a pair is one
// character; a lone half is U+FFFD or itself, as `lone` says).
char32_t CharacterAt(std::u16string_view text, size_t pos, size_t &units,
                     LoneHalf lone = LoneHalf::Replace);

std::string Utf8Of(std::u16string_view text, LoneHalf lone = LoneHalf::Replace);

// The units of well-formed UTF-8; with LoneHalf::Keep, the three-byte form
// of a surrogate is taken back as that unit.
std::optional<std::u16string> Utf16Of(std::string_view bytes, LoneHalf lone = LoneHalf::Replace);

// Units of ASCII or well-formed UTF-8 text the layer itself makes (numbers,
// fixed names); anything else becomes U+FFFD.
std::u16string Units(std::string_view text);

// Case of one unit, as the device's wide-character functions see it: a
// surrogate half is left alone.
char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);

inline size_t UnitLength(const char16_t *text)
{
    return std::char_traits<char16_t>::length(text);
}

// At most `capacity` - 1 units of `from` into `to`, always terminated.
void CopyUnits(char16_t *to, const char16_t *from, size_t capacity);

} // namespace wce

#endif
