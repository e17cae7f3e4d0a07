/*
 * reg_text.h - the text forms the device tool meets: the API's WCHAR
 * strings, UTF-16 (what a .reg file of version 5 holds), UTF-8 (the shell)
 * and the ANSI code page 1252 of REGEDIT4 files.
 */
#ifndef FERROWYN_DEVICE_REG_TEXT_H
#define FERROWYN_DEVICE_REG_TEXT_H

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace ferrowyn_device
{

using WString = std::basic_string<WCHAR>;

std::u16string Utf16FromWide(const WCHAR *text, size_t length);
WString WideFromUtf16(std::u16string_view text);

// Strict: nothing when the bytes are not UTF-8.
std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes);
// A half of a surrogate pair without its other half becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

// Code page 1252; nothing when a character has no place in it.
std::optional<std::string> AnsiFromUtf16(std::u16string_view text);
std::u16string Utf16FromAnsi(std::string_view bytes);

// Value data of the text types as the registry holds it (WCHAR units) and
// as a .reg file writes it (UTF-16, little-endian).  Data that is not a
// whole number of units passes as it is.
std::string Utf16LeFromDeviceText(std::string_view data);
std::string DeviceTextFromUtf16Le(std::string_view data);

bool IsTextType(DWORD type);

} // namespace ferrowyn_device

#endif
