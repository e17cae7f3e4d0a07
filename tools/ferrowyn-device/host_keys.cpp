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

// Reads, changes and erases the device's registry through the Reg* calls, holding keys in memory
// as lists of RegKey. A caller first settles how the registry will be used: RegistryInUse before a
// change, ReadLastSavedState before a plain read. Reading walks the tree below the host keys and
// turns text data into UTF-16LE; applying turns it back into the device's form. Changes are meant
// to be followed by Commit, and a caller that meets an error stops without it. Whether a key is a
// host is decided in one place, ListedAddress, which the listing and the count both ask.
constexpr std::u16string_view kRoot = u"HKEY_LOCAL_MACHINE";
// The order carries meaning: PrintHosts counts hosts under the first entry as active and those
// under the second as inactive. Keys are also read and listed in this order.
constexpr const char16_t *kSets[] = {u"Hosts", u"HostsInactive"};

// Room for the longest key and value names the registry takes.
constexpr DWORD kNameChars = 16384;
// Neither limit includes the terminator: a value name of 16383 characters and its terminator fill
// a buffer of kNameChars exactly.
constexpr size_t kMaxKeyName = 255, kMaxValueName = 16383;
// The program reads host names into 128 characters, the terminator included.
constexpr size_t kHostNameCapacity = 128;

// Ignores case for the letters a to z alone; other characters must match exactly. "comm" equals
// "COMM", but an accented letter differs from its capital.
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
    std::u16string joined;
    // Starts at 1 because path[0] is the root, which the registry calls take as a handle:
    // HKEY_LOCAL_MACHINE, Comm, Tcpip becomes Comm\Tcpip.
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
    // The size test comes first so that path[3] exists. Names after the fourth are not looked at,
    // so a key at any depth below a set passes.
    if (path.size() < 4 || !SameName(path[0], kRoot) || !SameName(path[1], u"Comm") ||
        !SameName(path[2], u"Tcpip"))
        return false;
    return SameName(path[3], kSets[0]) || SameName(path[3], kSets[1]);
}

// A host as the program lists one (EnumerateHostSet): a name that fits its
// buffer, and an "ipaddr" that reads into 4 bytes (a shorter one ends in
// zeros; its type is not looked at).  The address, or nothing.
std::optional<std::string> ListedAddress(const std::u16string &set, const std::u16string &name)
{
    // The terminator takes one of the 128 places, so a name of 127 characters is still listed and
    // one of 128 is not.
    if (name.size() >= kHostNameCapacity)
        return std::nullopt;
    HKEY key = nullptr;
    WString path = WideFromUtf16(u"Comm\\Tcpip\\" + set + u"\\" + name);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // Zeroed so that a short value is filled up: the two bytes 10 and 1 give 10.1.0.0. A value of
    // more than four bytes makes the query fail, and the key is then no host.
    BYTE bytes[4] = {};
    DWORD type = 0, size = sizeof bytes;
    LONG rc = RegQueryValueExW(key, WideFromUtf16(u"ipaddr").c_str(), nullptr, &type, bytes, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

// Appends the key at `path`, then calls itself for each child it can open, so a parent stands
// before its children in `out`. All levels share `path`: a child's name is added for the call and
// taken off afterwards, which leaves it as it was given. The caller still owns `key` and closes
// it.
void ReadKey(HKEY key, std::vector<std::u16string> &path, std::vector<RegKey> &out)
{
    RegKey entry;
    entry.path = path;
    std::vector<WCHAR> name(kNameChars);
    std::string data(256, '\0');
    for (DWORD index = 0;;) {
        // The call overwrites both sizes with what it found, so they are set afresh for each try.
        // Otherwise a short name would leave too little room for the longer one after it.
        DWORD nameChars = kNameChars;
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG rc = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type,
                                reinterpret_cast<BYTE *>(data.data()), &size);
        // A value of 1000 bytes does not fit the first 256: the buffer grows to the reported size
        // and the same index is read again. Asking that the size be larger than the buffer keeps
        // this from repeating forever when more room would not help.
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
        // Text is held as UTF-16LE bytes whatever form the device keeps it in, which is what the
        // .reg writer expects. ApplyKey does the reverse.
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
        // A child that cannot be opened is left out with everything below it, and the walk goes on
        // to the next one.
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
        // Finds the run up to the next control character and converts it in one piece, so a
        // surrogate pair is not split between two conversions. A name of a, line feed, b comes out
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

// Makes one key of a .reg file true in the registry. A removal is done by the path alone, and
// values listed under it are ignored. Otherwise the key is created, or opened if it exists, and
// its values are set or deleted in order; values the file does not name stay. Stops at the first
// failure, with the earlier changes already made but not committed.
bool ApplyKey(const RegKey &key, std::string &error)
{
    WString path = SubPath(key.path);
    if (key.remove) {
        LONG rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
        // A key that is already gone is what the removal wanted, so it counts as success. Missing
        // values are treated likewise below.
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND)
            return true;
        error = "cannot delete " + RegPathText(key.path) + ": " + RegistryErrorText(rc);
        return false;
    }
    HKEY handle = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &handle, nullptr);
    if (rc != ERROR_SUCCESS) {
        error = "cannot create " + RegPathText(key.path) + ": " + RegistryErrorText(rc);
        return false;
    }
    for (const RegValue &value : key.values) {
        WString name = WideFromUtf16(value.name);
        if (value.remove) {
            rc = RegDeleteValueW(handle, name.c_str());
            if (rc == ERROR_FILE_NOT_FOUND)
                rc = ERROR_SUCCESS;
        } else {
            // Only text types are converted from UTF-16LE; other data goes in byte for byte.
            std::string data =
                IsTextType(value.type) ? DeviceTextFromUtf16Le(value.data) : value.data;
            rc = RegSetValueExW(handle, name.c_str(), 0, value.type,
                                reinterpret_cast<const BYTE *>(data.data()),
                                static_cast<DWORD>(data.size()));
        }
        if (rc != ERROR_SUCCESS) {
            error = "cannot set the value \"" + Utf8FromUtf16(value.name) + "\" of " +
                    RegPathText(key.path) + ": " + RegistryErrorText(rc);
            RegCloseKey(handle);
            return false;
        }
    }
    RegCloseKey(handle);
    return true;
}

} // namespace

// Finds out by trying for the exclusive lock on registry.lock and giving it up at once. An answer
// of nothing therefore tells only that the registry was free at that moment, which is why the wait
// is set to zero at the end.
std::optional<std::string> RegistryInUse()
{
    std::filesystem::path lock = wce::device::DataDirectory() / "registry.lock";
    // Makes the lock file if there is none, so the test also works on a fresh device. Opening it
    // for writing brings read-only storage to light before any change is tried.
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        return "the device's registry cannot be changed: " + wce::device::DataDirectory().string() +
               " may not be written (" + std::strerror(errno) + ")";
    if (fd < 0)
        return "cannot open " + lock.string() + ": " + std::strerror(errno);
    // LOCK_NB makes flock fail at once instead of waiting for the holder. Any failure is taken as
    // busy.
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

// A set key that cannot be opened is skipped, so a device without hosts gives an empty list and no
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

// Switches the access mode first, since it must hold for the registry reads that follow. The lock
// is only looked at to answer whether a copy runs; a lock file that cannot be opened counts as no.
bool ReadLastSavedState()
{
    wce::registry::SetHiveAccess(wce::registry::HiveAccess::ReadCommitted);
    // A copy of the program holds registry.lock; a shared lock of it,
    // taken and let go at once, tells without making the file.
    std::filesystem::path lock = wce::device::DataDirectory() / "registry.lock";
    int fd = open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // Shared locks do not exclude each other, so two readers do not take one another for the
    // program; an exclusive holder makes this fail.
    bool running = flock(fd, LOCK_SH | LOCK_NB) != 0;
    close(fd);
    return running;
}

HostCount PrintHosts(std::FILE *out)
{
    HostCount count;
    std::vector<WCHAR> name(kNameChars);
    for (const char16_t *set : kSets) {
        HKEY key = nullptr;
        WString path = WideFromUtf16(u"Comm\\Tcpip\\" + std::u16string(set));
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        for (DWORD index = 0;; ++index) {
            DWORD nameChars = kNameChars;
            if (RegEnumKeyExW(key, index, name.data(), &nameChars, nullptr, nullptr, nullptr,
                              nullptr) != ERROR_SUCCESS)
                break;
            std::u16string host = Utf16FromWide(name.data(), nameChars);
            auto address = ListedAddress(set, host);
            // `set` is a pointer taken from kSets itself, so comparing pointers is enough to tell
            // the two sets apart.
            if (!address)
                ++count.notHosts;
            else if (set == kSets[0])
                ++count.active;
            else
                ++count.inactive;
            std::fprintf(out, "%s %s %s\n", Utf8FromUtf16(set).c_str(),
                         address ? address->c_str() : "-", PlainName(host).c_str());
        }
        RegCloseKey(key);
    }
    return count;
}

size_t CountHosts(const std::vector<RegKey> &keys)
{
    size_t hosts = 0;
    for (const RegKey &key : keys) {
        // Five names are the root, Comm, Tcpip, the set and the host, so set keys and deeper keys
        // are passed over. The address is read from the registry again, not from the values in
        // `keys`.
        if (key.path.size() == 5 && ListedAddress(key.path[3], key.path[4]))
            ++hosts;
    }
    return hosts;
}

// Looks only at keys that ApplyHostKeys would apply, since the others never reach the registry. It
// needs no registry access, so a file can be refused before anything is touched.
std::optional<std::string> CheckNames(const std::vector<RegKey> &keys)
{
    for (const RegKey &key : keys) {
        if (!IsHostKey(key.path))
            continue;
        std::string where = "line " + std::to_string(key.line) + ": ";
        for (const std::u16string &name : key.path) {
            if (name.size() > kMaxKeyName)
                return where + "a key name has at most 255 characters; this one has " +
                       std::to_string(name.size());
        }
        for (const RegValue &value : key.values) {
            if (value.name.size() > kMaxValueName)
                return where + "a value name has at most 16383 characters; \"" +
                       Utf8FromUtf16(value.name.substr(0, 20)) + "...\" has " +
                       std::to_string(value.name.size());
        }
    }
    return std::nullopt;
}

// Keys are applied in the order of the file, so a removal followed by the same key starts it
// afresh. On failure `count` still holds what was done before.
bool ApplyHostKeys(const std::vector<RegKey> &keys, std::FILE *report, ApplyCount &count,
                   std::string &error)
{
    for (const RegKey &key : keys) {
        if (!IsHostKey(key.path)) {
            ++count.leftOut;
            std::fprintf(report,
                         "ferrowyn-device: line %zu: [%s%s] is not below "
                         "HKEY_LOCAL_MACHINE\\Comm\\Tcpip\\Hosts or HostsInactive; left out\n",
                         key.line, key.remove ? "-" : "", RegPathText(key.path).c_str());
            continue;
        }
        if (!ApplyKey(key, error))
            return false;
        ++count.applied;
    }
    return true;
}

// Empties the root in two passes, keys and then values. Each pass asks for index 0 again and
// again, because a deletion moves the next entry to the front; a rising index would skip every
// second one.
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
            error = "cannot delete a key: " + RegistryErrorText(rc);
            return false;
        }
    }
    while (true) {
        DWORD nameChars = kNameChars;
        if (RegEnumValueW(HKEY_LOCAL_MACHINE, 0, name.data(), &nameChars, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        WString value(name.data(), nameChars);
        if (LONG rc = RegDeleteValueW(HKEY_LOCAL_MACHINE, value.c_str()); rc != ERROR_SUCCESS) {
            error = "cannot delete a value: " + RegistryErrorText(rc);
            return false;
        }
    }
    return true;
}

// The flush comes before the hive is closed, and its result is kept so that closing happens on
// failure too.
bool Commit(std::string &error)
{
    LONG rc = RegFlushKey(HKEY_LOCAL_MACHINE);
    wce::registry::CloseHive();
    if (rc != ERROR_SUCCESS) {
        error = "the registry could not be saved: " + RegistryErrorText(rc);
        return false;
    }
    return true;
}

// Codes that call for the same answer from the user share a text; one that is not listed is shown
// by its number.
std::string RegistryErrorText(LONG code)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "the device's storage is full";
    case ERROR_WRITE_PROTECT:
        return "the device's storage is write-protected";
    case ERROR_ACCESS_DENIED:
        return "the device's registry may not be written";
    case ERROR_INVALID_PARAMETER:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
        return "the registry does not take a name or value of that form";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "the key is not there";
    case ERROR_KEY_DELETED:
        return "the key was deleted meanwhile";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "there is not enough memory";
    case ERROR_BADDB:
    case ERROR_REGISTRY_CORRUPT:
        return "the device's registry is damaged";
    case ERROR_REGISTRY_IO_FAILED:
    case ERROR_CANTREAD:
    case ERROR_CANTWRITE:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
        return "the device's storage failed to read or write";
    }
    return "the registry failed in a way it does not name (code " + std::to_string(code) + ")";
}

} // namespace ferrowyn_device
