/*
 * text.h - the driver's text conversions.  Scenario files and transcripts
 * are UTF-8; the API is wide.  The driver converts itself rather than
 * through the C library, so the result does not depend on the locale the
 * program sets up.
 */
#ifndef SCENARIO_TEXT_H
#define SCENARIO_TEXT_H

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wce::driver
{

// The language holds text as char16_t; the API's WCHAR is the same 16-bit
// unit under another name (wchar_t in a Windows build).
inline const char16_t *UnitsOf(const WCHAR *text)
{
    return reinterpret_cast<const char16_t *>(text);
}
inline LPCWSTR ApiText(const char16_t *text)
{
    return reinterpret_cast<LPCWSTR>(text);
}

// Strict UTF-8 decoding: nothing when the bytes are not UTF-8.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u16string_view text);

// The transcript's quoted form: "..." with " and \ escaped by a backslash
// and control characters as \xHH.
std::string Quote(std::u16string_view text);

#ifdef _WIN32
inline std::u16string_view UnitsOf(const std::wstring &text)
{
    return {UnitsOf(text.c_str()), text.size()};
}
inline std::wstring WideOf(std::u16string_view text)
{
    return std::wstring(reinterpret_cast<const wchar_t *>(text.data()), text.size());
}
inline std::string Quote(const std::wstring &text)
{
    return Quote(UnitsOf(text));
}
inline std::string EncodeUtf8(const std::wstring &text)
{
    return EncodeUtf8(UnitsOf(text));
}
#endif

std::string HexBytes(const std::vector<uint8_t> &bytes);
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view hex);

// A dotted address of four decimal numbers 0 to 255, nothing else.
std::optional<std::vector<uint8_t>> ParseDottedAddress(std::string_view text);

// A decimal number without sign, at most max.
std::optional<long> ParseCount(std::string_view text, long max);

} // namespace wce::driver

#endif
