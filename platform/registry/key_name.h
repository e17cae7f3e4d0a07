/*
 * key_name.h - key and value names as the registry keeps them.
 *
 * Names arrive as wide text and are kept as UTF-8 (a host name then costs
 * one byte per character and usually fits the string's inline buffer).
 * Two names are the same when they are equal after upper-casing each
 * character with the Unicode simple upper-case mapping, which is how
 * Windows compares registry names; subkeys enumerate in that order too.
 */
#ifndef WCE_REGISTRY_KEY_NAME_H
#define WCE_REGISTRY_KEY_NAME_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wce::registry
{

// Windows' limits, in characters, without the terminator.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// UTF-8 form of a wide name; nothing when a character lies outside Unicode.
std::optional<std::string> NameFromWide(std::u16string_view wide);
// The same, appended to `out`; false (and `out` unspecified) on a bad character.
bool AppendName(std::string &out, std::u16string_view wide);
std::u16string WideFromName(std::string_view name);
// Copies the name and its terminator into `out` if they fit `capacity`
// characters; returns the name's length in characters, or nothing.
std::optional<size_t> CopyWideName(std::string_view name, char16_t *out, size_t capacity);

// Whether the name is ASCII and the `name.size()` units at `units` are its
// bytes, unit for byte; the units must all lie in the caller's text.
bool IsAsciiSpelling(std::string_view name, const char16_t *units);

// <0, 0, >0 as the upper-cased names order.
int CompareNames(std::string_view a, std::string_view b);

// A hash of the upper-cased name: names that compare equal hash equal.
uint32_t HashName(std::string_view name);

// The first eight bytes of the name upper-cased, the first in the highest
// byte and zero-padded, if they are ASCII; else false.
bool UpperAsciiPrefix(std::string_view name, uint64_t &prefix);

// The upper-case form of one character (Unicode simple mapping, independent of the locale).
char32_t UpperCase(char32_t c);

// The length in characters of `bytes` if it is a name as NameFromWide makes
// them (checked on loading the hive), else nothing.
std::optional<size_t> CheckedNameLength(std::string_view bytes);

} // namespace wce::registry

#endif
