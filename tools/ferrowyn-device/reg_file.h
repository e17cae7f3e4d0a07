/*
 * reg_file.h - .reg files as desktop registry editors and Windows CE system
 * image builds read and write them: "Windows Registry Editor Version 5.00"
 * (UTF-16, little-endian, with a byte-order mark) or the older "REGEDIT4"
 * (code page 1252).  Lines end in CR LF; values are "TEXT" (REG_SZ),
 * dword:XXXXXXXX, hex:BYTES (REG_BINARY) or hex(TYPE):BYTES for any other
 * type, with long hex data continued on the next line after a backslash;
 * [-KEY] deletes a key with everything below it, "NAME"=- a value.
 *
 * Not done: root keys other than HKEY_LOCAL_MACHINE are read but left to
 * the caller to refuse; comments are not kept.
 */
#ifndef FERROWYN_DEVICE_REG_FILE_H
#define FERROWYN_DEVICE_REG_FILE_H

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowyn_device
{

struct RegValue {
    std::u16string name; // empty: the key's unnamed value, "@"
    bool remove = false; // "NAME"=-
    DWORD type = REG_NONE;
    std::string data; // the text types as UTF-16, little-endian, as the file has them
};

struct RegKey {
    std::vector<std::u16string> path; // from the root key's name on
    bool remove = false;              // [-PATH]
    std::vector<RegValue> values;
    size_t line = 0; // where a parsed key starts
};

enum class RegFormat {
    Version5, // "Windows Registry Editor Version 5.00", UTF-16
    Regedit4, // "REGEDIT4", code page 1252
};

// The file's bytes, or nothing with `error` saying which name or text the
// format cannot carry.
std::optional<std::string> WriteRegFile(const std::vector<RegKey> &keys, RegFormat format,
                                        std::string &error);

// Every key and value of the file, or nothing with `error` naming the line
// that is wrong.
std::optional<std::vector<RegKey>> ParseRegFile(std::string_view bytes, std::string &error);

// "HKEY_LOCAL_MACHINE\Comm\..." in UTF-8, for messages.
std::string RegPathText(const std::vector<std::u16string> &path);

} // namespace ferrowyn_device

#endif
