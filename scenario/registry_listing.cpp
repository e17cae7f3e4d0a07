// registry_listing.cpp - listing the host sets for the transcript.
#include "scenario/registry_listing.h"

#include "scenario/text.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace wce::driver
{

namespace
{

// The buffers of one listing, reused for every key and value.
struct Buffers {
    std::vector<WCHAR> name = std::vector<WCHAR>(16384); // the longest value name and its end
    std::vector<BYTE> data = std::vector<BYTE>(256);     // grows for a larger value
};

// "NAME" followed by the bytes in hex, when there are any.
std::string WithBytes(std::string name, const std::vector<BYTE> &data)
{
    if (!data.empty()) {
        name += ' ';
        name += HexBytes(data);
    }
    return name;
}

// A type without a form of its own, or a DWORD that is not four bytes long, is listed by type
// number and raw bytes: a REG_DWORD holding 01 02 gives "type4 0102". A proper DWORD of 10 gives
// "dword 0000000a".
std::string ValueData(DWORD type, const std::vector<BYTE> &data)
{
    switch (type) {
    case REG_BINARY:
        return WithBytes("binary", data);
    case REG_DWORD:
        if (data.size() == 4) {
            DWORD value = 0;
            std::memcpy(&value, data.data(), 4);
            char text[16];
            std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
            return std::string("dword ") + text;
        }
        break;
    case REG_SZ: {
        std::u16string text(UnitsOf(reinterpret_cast<const WCHAR *>(data.data())),
                            data.size() / sizeof(WCHAR));
        // Stored strings may end with no terminator, one or several; dropping them all makes these
        // list alike.
        while (!text.empty() && text.back() == u'\0')
            text.pop_back();
        return "sz " + Quote(text);
    }
    default:
        break;
    }
    return WithBytes("type" + std::to_string(type), data);
}

// Lists the key's values first and then goes down into each subkey before the next one. All levels
// share the same buffers, so whatever is needed after a recursive call must have been copied out.
// The caller keeps ownership of key.
void ListKey(HKEY key, const std::u16string &path, Buffers &buffers,
             std::vector<std::string> &lines)
{
    std::vector<WCHAR> &name = buffers.name;
    std::vector<BYTE> &data = buffers.data;
    bool anyValue = false;
    for (DWORD index = 0;;) {
        // Both sizes are set anew each time round because the call overwrites them with the
        // lengths it found.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG result = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                    data.data(), &dataSize);
        // Retries only when the buffer really grows, so the same index cannot repeat forever. The
        // index is advanced only after a value has been listed.
        if (result == ERROR_MORE_DATA && dataSize > data.size()) {
            data.resize(dataSize);
            continue; // the same value again, with room for it
        }
        if (result != ERROR_SUCCESS)
            break;
        std::u16string valueName(UnitsOf(name.data()), nameLength);
        // The buffer is usually larger than the value and may hold remains of an earlier one, so
        // only dataSize bytes are taken.
        std::vector<BYTE> bytes(data.begin(), data.begin() + dataSize);
        lines.push_back(EncodeUtf8(path) + " " +
                        (valueName.empty() ? std::string("@") : EncodeUtf8(valueName)) + " " +
                        ValueData(type, bytes));
        anyValue = true;
        ++index;
    }
    if (!anyValue)
        lines.push_back(EncodeUtf8(path));
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        LONG result =
            RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS)
            break;
        // Copied before the recursion, which overwrites the shared name buffer.
        std::u16string subkeyName(UnitsOf(name.data()), nameLength);
        HKEY subkey = nullptr;
        if (RegOpenKeyExW(key, ApiText(subkeyName.c_str()), 0, KEY_READ, &subkey) !=
            ERROR_SUCCESS) {
            lines.push_back(EncodeUtf8(path + u"\\" + subkeyName) + " (cannot be opened)");
            continue;
        }
        ListKey(subkey, path + u"\\" + subkeyName, buffers, lines);
        RegCloseKey(subkey);
    }
}

} // namespace

// A set whose key cannot be opened adds no lines and is no error. The listed paths begin with the
// set's name, without Comm\Tcpip in front.
std::vector<std::string> DescribeHostSets()
{
    std::vector<std::string> lines;
    Buffers buffers;
    for (const char16_t *set : {u"Hosts", u"HostsInactive"}) {
        HKEY key = nullptr;
        std::u16string path = std::u16string(u"Comm\\Tcpip\\") + set;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ApiText(path.c_str()), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            continue;
        ListKey(key, set, buffers, lines);
        RegCloseKey(key);
    }
    return lines;
}

} // namespace wce::driver
