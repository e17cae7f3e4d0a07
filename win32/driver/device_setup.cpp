#include "device_setup.h"

#include "driver/text.h"

namespace wce::driver::win32
{

namespace
{

const wchar_t kSetParent[] = L"Comm\\Tcpip";
const wchar_t *const kSets[] = {L"Hosts", L"HostsInactive"};

// "NAME", then the bytes in hex when there are any.
std::string WithBytes(std::string name, const std::vector<uint8_t> &data)
{
    if (!data.empty()) {
        name += ' ';
        name += HexBytes(data);
    }
    return name;
}

std::string DescribeValue(DWORD type, const std::vector<uint8_t> &data)
{
    switch (type) {
    case REG_BINARY:
        return WithBytes("binary", data);
    case REG_DWORD: {
        if (data.size() != 4)
            break;
        DWORD value = data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24;
        char text[16];
        wsprintfA(text, "%08lx", value);
        return std::string("dword ") + text;
    }
    case REG_SZ: {
        std::wstring text(reinterpret_cast<const wchar_t *>(data.data()), data.size() / 2);
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return "sz " + Quote(text);
    }
    default:
        break;
    }
    return WithBytes("type" + std::to_string(type), data);
}

void DescribeKey(HKEY key, const std::wstring &path, std::vector<std::string> &lines)
{
    std::string pathText = EncodeUtf8(path);
    size_t valuesBefore = lines.size();
    for (DWORD index = 0;; ++index) {
        WCHAR name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        DWORD size = 0;
        LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            break;
        std::vector<uint8_t> data(size);
        nameLength = 16384;
        status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        if (status != ERROR_SUCCESS)
            break;
        data.resize(size);
        std::wstring valueName(name, nameLength);
        lines.push_back(pathText + " " + (valueName.empty() ? "@" : EncodeUtf8(valueName)) + " " +
                        DescribeValue(type, data));
    }
    if (lines.size() == valuesBefore)
        lines.push_back(pathText);

    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS)
            continue;
        DescribeKey(child, path + L"\\" + std::wstring(name, nameLength), lines);
        RegCloseKey(child);
    }
}

} // namespace

bool ClearDeviceRegistry()
{
    LONG status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Comm");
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
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status =
        RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::vector<std::string> DescribeHostSets()
{
    std::vector<std::string> lines;
    for (const wchar_t *set : kSets) {
        std::wstring path = std::wstring(kSetParent) + L"\\" + set;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        DescribeKey(key, set, lines);
        RegCloseKey(key);
    }
    return lines;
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
    BOOL ok = bytes.empty() ||
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

} // namespace wce::driver::win32
