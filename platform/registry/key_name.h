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

#include <optional>
#include <string>
#include <string_view>

namespace wce::registry
{

// Windows' limits, in characters, without the terminator.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// UTF-8 form of a wide name; nothing when a character lies outside Unicode.
std::optional<std::string> NameFromWide(std::wstring_view wide);
std::wstring WideFromName(std::string_view name);
size_t NameLength(std::string_view name); // in characters

// <0, 0, >0 as the upper-cased names order.
int CompareNames(std::string_view a, std::string_view b);

// The upper-case form of one character (Unicode simple mapping, independent of the locale).
char32_t UpperCase(char32_t c);

// Whether `bytes` is a name as NameFromWide makes them (checked on loading the hive).
bool IsWellFormedName(std::string_view bytes);

} // namespace wce::registry

#endif
