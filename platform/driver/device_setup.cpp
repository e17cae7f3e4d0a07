/*
 * Carries out the set-up steps of a scenario: registry writes through the Win32 API, files placed
 * below the file store root, one device setting, and faults armed in the registry's storage. The
 * value setters go through SetValue, which opens the key with CreateKey and closes it again, so no
 * key handle outlives a call. PutFile first turns the device path into a host path with HostPath
 * and writes nothing when that is refused. An empty optional means success and a string is the
 * error message; the fault functions return nothing.
 */
#include "driver/device_setup.h"

#include "device/device.h"
#include "scenario/text.h"
#include "registry/storage_faults.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wce::driver::setup
{

namespace
{

std::string RegistryError(const char *call, const std::u16string &path, LONG code)
{
    return std::string(call) + " " + Quote(path) + " failed with " + std::to_string(code);
}

// The key HKLM\path, created with the access Windows CE requires (0).
std::optional<std::string> CreateKey(const std::u16string &path, HKEY *key)
{
    DWORD disposition = 0;
    // RegCreateKeyExW opens a key that already exists as well as creating a missing one, so
    // several values can be set under one path. On success the caller owns *key and has to close
    // it.
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, key,
                                  &disposition);
    if (result != ERROR_SUCCESS)
        return RegistryError("RegCreateKeyEx", path, result);
    return std::nullopt;
}

std::optional<std::string> SetValue(const std::u16string &path, const std::u16string &name,
                                    DWORD type, const BYTE *data, DWORD size)
{
    HKEY key = nullptr;
    if (auto error = CreateKey(path, &key))
        return error;
    LONG result = RegSetValueExW(key, name.c_str(), 0, type, data, size);
    // The key is closed before the result is looked at, so a refused write does not leak the
    // handle.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return RegistryError("RegSetValueEx", path + u" " + name, result);
    return std::nullopt;
}

// The host path of a device path: "\HOSTS" is FileStoreRoot()/"HOSTS".
std::optional<std::filesystem::path> HostPath(const std::u16string &devicePath)
{
    std::filesystem::path path = device::FileStoreRoot();
    // The path must begin with a backslash: the first character is dropped here without a check.
    std::u16string_view rest = std::u16string_view(devicePath).substr(1);
    while (!rest.empty()) {
        size_t end = rest.find(u'\\');
        std::u16string part(rest.substr(0, end));
        rest = end == rest.npos ? std::u16string_view() : rest.substr(end + 1);
        // A doubled backslash makes an empty part, so \A\\B is refused, as is any path with a "."
        // or ".." part. A single trailing backslash passes, because the loop ends before it makes
        // a part.
        if (part.empty() || part == u"." || part == u"..")
            return std::nullopt;
        path /= EncodeUtf8(part);
    }
    return path;
}

} // namespace

std::optional<std::string> MakeKey(const std::u16string &path)
{
    HKEY key = nullptr;
    if (auto error = CreateKey(path, &key))
        return error;
    RegCloseKey(key);
    return std::nullopt;
}

std::optional<std::string> SetBinary(const std::u16string &path, const std::u16string &name,
                                     const std::vector<uint8_t> &data)
{
    return SetValue(path, name, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
}

std::optional<std::string> SetDword(const std::u16string &path, const std::u16string &name,
                                    uint32_t value)
{
    DWORD data = value;
    return SetValue(path, name, REG_DWORD, reinterpret_cast<const BYTE *>(&data), sizeof data);
}

std::optional<std::string> SetString(const std::u16string &path, const std::u16string &name,
                                     const std::u16string &text)
{
    // REG_SZ data is the wide text with its terminator, counted in bytes.
    const auto *data = reinterpret_cast<const BYTE *>(text.c_str());
    // size() leaves out the terminator that c_str() provides, hence the + 1: a text of two
    // characters gives (2 + 1) * 2 = 6 bytes.
    auto size = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    return SetValue(path, name, REG_SZ, data, size);
}

std::optional<std::string> PutFile(const std::u16string &devicePath,
                                   const std::vector<uint8_t> &bytes)
{
    auto path = HostPath(devicePath);
    if (!path)
        return "the device path " + Quote(devicePath) + " names no file";
    std::error_code ignored;
    // An error here need not be reported: without the directory the open below fails, and the test
    // after close() catches it.
    std::filesystem::create_directories(path->parent_path(), ignored);
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still marks the stream. One test
    // afterwards covers open, write and close.
    out.close();
    if (!out)
        return "cannot write " + path->string();
    return std::nullopt;
}

std::optional<std::string> SetLogPixelsY(long pixelsPerInch)
{
    if (!device::SetSetting("logpixelsy", std::to_string(pixelsPerInch)))
        return "cannot write " + (device::DataDirectory() / "device.conf").string();
    return std::nullopt;
}

void FailWriteAt(long write)
{
    registry::FailStorageAtWrite(static_cast<int>(write));
}

void SetStorage(Storage storage)
{
    if (storage == Storage::Full)
        registry::FillStorage();
    else
        registry::ProtectStorage(ERROR_WRITE_PROTECT);
}

void RefuseChanges(long nth, long count)
{
    registry::RefuseChangeAt(static_cast<int>(nth), static_cast<int>(count));
}

void LeaveRoom(long bytes)
{
    registry::FillStorage();
    registry::LimitStorageSpace(bytes);
}

} // namespace wce::driver::setup
