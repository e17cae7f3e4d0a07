/*
 * text.h - the driver's text conversions.  Scenario files and transcripts
 * are UTF-8; the API is wide.  The driver converts itself rather than
 * through the C library, so the result does not depend on the locale the
 * program sets up.
 */
#ifndef SCENARIO_TEXT_H
#define SCENARIO_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wce::driver
{

// Strict UTF-8 decoding: nothing when the bytes are not UTF-8.
std::optional<std::wstring> DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::wstring_view text);

// The transcript's quoted form: "..." with " and \ escaped by a backslash
// and control characters as \xHH.
std::string Quote(std::wstring_view text);

std::string HexBytes(const std::vector<uint8_t> &bytes);
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view hex);

// A dotted address of four decimal numbers 0 to 255, nothing else.
std::optional<std::vector<uint8_t>> ParseDottedAddress(std::string_view text);

// A decimal number without sign, at most max.
std::optional<long> ParseCount(std::string_view text, long max);

} // namespace wce::driver

#endif
