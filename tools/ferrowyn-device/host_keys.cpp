// host_keys.cpp - reading, changing and erasing the device's host keys.
#include "host_keys.h"

#include "device/device.h"
#include "reg_text.h"
#include "registry/registry_service.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ferrowyn_device
{

namespace
{

// Carries host entries between the registry and lists of RegKey, and lists, changes or erases
// them. Reading opens the two set keys and walks down from each; applying checks every key's path
// first and then writes its values. Text values are UTF-16LE in a RegValue and are converted on
// the way in and out of the registry. A caller asks RegistryInUse first, then reads or changes,
// and after changes calls Commit.
constexpr std::u16string_view kRoot = u"HKEY_LOCAL_MACHINE";
// The order here is the order in which the sets are read and listed. IsHostKey names both entries
// by index, so a further set has to be added there too.
constexpr const char16_t *kSets[] = {u"Hosts", u"HostsInactive"};

// Room for the longest key and value names the registry takes.
constexpr DWORD kNameChars = 16384;

std::string LastErrorText(LONG code)
{
    return "registry error " + std::to_string(code);
}

// Ignores case for the letters a to z only, by subtracting 32 (0x68 'h' becomes 0x48 'H'). Other
// characters must match exactly, which is enough for the fixed ASCII names it is used with.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The API's form of a path below HKEY_LOCAL_MACHINE.
WString SubPath(const std::vector<std::u16string> &path)
{
    // Starts at index 1 to leave out the root: HKEY_LOCAL_MACHINE, Comm, Tcpip, Hosts becomes
    // Comm\Tcpip\Hosts. A path of the root alone gives an empty string.
    std::u16string joined;
    for (size_t i = 1; i < path.size(); ++i) {
        if (i > 1)
            joined += u'\\';
        joined += path[i];
    }
    return WideFromUtf16(joined);
}

// Comm\Tcpip\Hosts or Comm\Tcpip\HostsInactive, or a key below one of them.
bool IsHostKey(const std::vector<std::u16string> &path)
{
    // The length is tested first because the elements 0 to 3 are read next. Exactly four elements
    // are accepted, so the set keys themselves can be changed or deleted too.
    if (path.size() < 4 || !SameName(path[0], kRoot) || !SameName(path[1], u"Comm") ||
        !SameName(path[2], u"Tcpip"))
        return false;
    return SameName(path[3], kSets[0]) || SameName(path[3], kSets[1]);
}

// Appends this key with its values and then goes into its subkeys, so a parent comes before its
// children in out. The path is one shared stack: each child's name is pushed before the recursion
// and popped after it, and every entry keeps its own copy.
void ReadKey(HKEY key, std::vector<std::u16string> &path, std::vector<RegKey> &out)
{
    RegKey entry;
    entry.path = path;
    std::vector<WCHAR> name(kNameChars);
    std::string data(256, '\0');
    for (DWORD index = 0;;) {
        // Both counts go in as the room available and come back as the length used, so they must
        // be set again for every value.
        DWORD nameChars = kNameChars;
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG rc = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type,
                                reinterpret_cast<BYTE *>(data.data()), &size);
        // A value of 600 bytes fails at first with size set to 600; the buffer grows and the same
        // index is read again. Asking for size to exceed the buffer makes sure that each retry
        // gains room, so the loop cannot repeat forever.
        if (rc == ERROR_MORE_DATA && size > data.size()) {
            data.resize(size);
            continue; // the same value again, with room for it
        }
        if (rc != ERROR_SUCCESS)
            break;
        RegValue value;
        value.name = Utf16FromWide(name.data(), nameChars);
        value.type = type;
        value.data = data.substr(0, size);
        if (IsTextType(type))
            value.data = Utf16LeFromDeviceText(value.data);
        entry.values.push_back(std::move(value));
        ++index;
    }
    out.push_back(std::move(entry));
    for (DWORD index = 0;; ++index) {
        DWORD nameChars = kNameChars;
        if (RegEnumKeyExW(key, index, name.data(), &nameChars, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        HKEY child = nullptr;
        WString childName(name.data(), nameChars);
        // A subkey that cannot be opened is left out with everything below it, and the walk goes
        // on with the next.
        if (RegOpenKeyExW(key, childName.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS)
            continue;
        path.push_back(Utf16FromWide(name.data(), nameChars));
        ReadKey(child, path, out);
        path.pop_back();
        RegCloseKey(child);
    }
}

// A host's name as one line of plain text: control characters as \xHH.
std::string PlainName(std::u16string_view name)
{
    std::string out;
    while (!name.empty()) {
        size_t control = 0;
        // Finds the end of the run of ordinary characters. The run is converted as a whole, which
        // keeps the two halves of a surrogate pair together. A line feed between a and b comes out
        // as a\x0ab.
        while (control < name.size() && name[control] >= 0x20 && name[control] != 0x7F)
            ++control;
        out += Utf8FromUtf16(name.substr(0, control));
        if (control < name.size()) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(name[control]));
            out += escape;
            ++control;
        }
        name.remove_prefix(control);
    }
    return out;
}

// Carries out one key of a .reg file: deletes it, or creates it and then sets or removes its
// values in order. It stops at the first error, and values already set stay in the registry's
// unsaved state.
bool ApplyKey(const RegKey &key, std::string &error)
{
    WString path = SubPath(key.path);
    if (key.remove) {
        LONG rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
        // A key that is already gone counts as deleted, so the same file can be applied twice.
        // Missing values are treated alike below.
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND)
            return true;
        error = "cannot delete " + RegPathText(key.path) + ": " + LastErrorText(rc);
        return false;
    }
    HKEY handle = nullptr;
    // Opens the key if it exists and creates it otherwise, so values that the file does not name
    // stay as they are.
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &handle, nullptr);
    if (rc != ERROR_SUCCESS) {
        error = "cannot create " + RegPathText(key.path) + ": " + LastErrorText(rc);
        return false;
    }
    for (const RegValue &value : key.values) {
        WString name = WideFromUtf16(value.name);
        if (value.remove) {
            rc = RegDeleteValueW(handle, name.c_str());
            if (rc == ERROR_FILE_NOT_FOUND)
                rc = ERROR_SUCCESS;
        } else {
            std::string data =
                IsTextType(value.type) ? DeviceTextFromUtf16Le(value.data) : value.data;
            rc = RegSetValueExW(handle, name.c_str(), 0, value.type,
                                reinterpret_cast<const BYTE *>(data.data()),
                                static_cast<DWORD>(data.size()));
        }
        if (rc != ERROR_SUCCESS) {
            error = "cannot set the value \"" + Utf8FromUtf16(value.name) + "\" of " +
                    RegPathText(key.path) + ": " + LastErrorText(rc);
            RegCloseKey(handle);
            return false;
        }
    }
    RegCloseKey(handle);
    return true;
}

} // namespace

std::optional<std::string> RegistryInUse()
{
    std::filesystem::path lock = wce::device::DataDirectory() / "registry.lock";
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot open " + lock.string() + ": " + std::strerror(errno);
    // LOCK_NB makes the attempt return at once. Locks taken through separate opens of one file
    // conflict even within a process, so this one must not be kept while the registry is in use.
    bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd); // lets go of the lock again, if it was taken
    if (busy)
        return "Ferrowyn is running on this device (" + wce::device::DataDirectory().string() +
               ") and holds its registry; end it first";
    // Should a copy start from now on, the registry gives up at once
    // instead of waiting for it.
    setenv("FERROWYN_REGISTRY_WAIT_MS", "0", 1);
    return std::nullopt;
}

// A set that does not exist is skipped, so a device without hosts gives an empty list and no
// error.
std::vector<RegKey> ReadHostKeys()
{
    std::vector<RegKey> keys;
    for (const char16_t *set : kSets) {
        std::vector<std::u16string> path{std::u16string(kRoot), u"Comm", u"Tcpip", set};
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SubPath(path).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            continue;
        ReadKey(key, path, keys);
        RegCloseKey(key);
    }
    return keys;
}

void PrintHosts(std::FILE *out)
{
    for (const RegKey &key : ReadHostKeys()) {
        if (key.path.size() != 5)
            continue; // the set keys themselves, and keys below a host
        std::string address = "-";
        for (const RegValue &value : key.values) {
            // Four bytes are needed for the address. A host without a suitable value is still
            // listed, with "-" in its place.
            if (!SameName(value.name, u"ipaddr") || value.data.size() < 4)
                continue;
            auto byte = [&](int i) {
                // Through unsigned char the byte 0xC0 prints as 192; a signed char would give -64.
                return std::to_string(static_cast<unsigned char>(value.data[i]));
            };
            address = byte(0) + "." + byte(1) + "." + byte(2) + "." + byte(3);
        }
        // The name comes last because it may contain spaces; the two fields before it have none,
        // so a script can still split the line.
        std::fprintf(out, "%s %s %s\n", Utf8FromUtf16(key.path[3]).c_str(), address.c_str(),
                     PlainName(key.path[4]).c_str());
    }
}

// Keys are applied in the order given, so a deletion followed by the same key starts it afresh. A
// key outside the host sets is reported and does not count as a failure, but the first key that
// cannot be applied ends the work.
bool ApplyHostKeys(const std::vector<RegKey> &keys, std::FILE *report, std::string &error)
{
    for (const RegKey &key : keys) {
        if (!IsHostKey(key.path)) {
            std::fprintf(report,
                         "ferrowyn-device: line %zu: [%s%s] is not below "
                         "HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts or HostsInactive; left out\n",
                         key.line, key.remove ? "-" : "", RegPathText(key.path).c_str());
            continue;
        }
        if (!ApplyKey(key, error))
            return false;
    }
    return true;
}

// Takes index 0 each time, since deleting an entry moves the next one into its place; counting up
// would skip entries. A failed deletion has to end the loop, or the same entry would come back
// forever. Nothing here walks below the top level, so RegDeleteKeyW has to take a key's subkeys
// with it.
bool EraseRegistry(std::string &error)
{
    std::vector<WCHAR> name(kNameChars);
    while (true) {
        DWORD nameChars = kNameChars;
        if (RegEnumKeyExW(HKEY_LOCAL_MACHINE, 0, name.data(), &nameChars, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        WString child(name.data(), nameChars);
        if (LONG rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, child.c_str()); rc != ERROR_SUCCESS) {
            error = "cannot delete a key: " + LastErrorText(rc);
            return false;
        }
    }
    // Values directly under HKEY_LOCAL_MACHINE belong to no subkey and need a loop of their own.
    while (true) {
        DWORD nameChars = kNameChars;
        if (RegEnumValueW(HKEY_LOCAL_MACHINE, 0, name.data(), &nameChars, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        WString value(name.data(), nameChars);
        if (LONG rc = RegDeleteValueW(HKEY_LOCAL_MACHINE, value.c_str()); rc != ERROR_SUCCESS) {
            error = "cannot delete a value: " + LastErrorText(rc);
            return false;
        }
    }
    return true;
}

// Flushes before closing and closes even when the flush failed, so the hive is let go of either
// way; the flush's result is reported afterwards.
bool Commit(std::string &error)
{
    LONG rc = RegFlushKey(HKEY_LOCAL_MACHINE);
    wce::registry::CloseHive();
    if (rc != ERROR_SUCCESS) {
        error = "the registry could not be saved (" + LastErrorText(rc) + ")";
        return false;
    }
    return true;
}

} // namespace ferrowyn_device
