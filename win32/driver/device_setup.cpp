/*
 * Sets up the device's registry and files through Win32 calls that keep no state between them, so
 * clearing has to come first or it would delete keys already written.
 */
#include "device_setup.h"

#include "scenario/text.h"

namespace wce::driver::win32
{

bool ClearDeviceRegistry()
{
    LONG status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Comm");
    // A key that was never there counts as cleared, so a first run on a new system passes.
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
        return true;
    return false;
}

bool WriteRegistryKey(const std::wstring &path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool WriteRegistryValue(const std::wstring &path, const std::wstring &name, DWORD type,
                        const std::vector<uint8_t> &data)
{
    HKEY key = nullptr;
    // Creating a key that exists just opens it, so a value can be set whether or not its key was
    // made before.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status =
        RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool WriteDeviceFile(const std::wstring &root, const std::wstring &devicePath,
                     const std::vector<uint8_t> &bytes)
{
    std::wstring path = root;
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();
    path += devicePath;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // CREATE_ALWAYS has already emptied the file, so with no bytes there is nothing to write, and
    // written stays 0 to match the size.
    BOOL ok = bytes.empty() ||
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

} // namespace wce::driver::win32
