#include "driver/device_setup.h"

#include "device/device.h"
#include "driver/text.h"
#include "registry/storage_faults.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wce::driver
{

namespace
{

std::string RegistryError(const char *call, const std::wstring &path, LONG code)
{
    return std::string(call) + " " + Quote(path) + " failed with " + std::to_string(code);
}

// The key HKLM\path, created with the access Windows CE requires (0).
std::optional<std::string> CreateKey(const std::wstring &path, HKEY *key)
{
    DWORD disposition = 0;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, key,
                                  &disposition);
    if (result != ERROR_SUCCESS)
        return RegistryError("RegCreateKeyEx", path, result);
    return std::nullopt;
}

std::optional<std::string> SetValue(const Step &step, DWORD type, const BYTE *data, DWORD size)
{
    HKEY key = nullptr;
    if (auto error = CreateKey(step.path, &key))
        return error;
    LONG result = RegSetValueExW(key, step.name.c_str(), 0, type, data, size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return RegistryError("RegSetValueEx", step.path + L" " + step.name, result);
    return std::nullopt;
}

std::optional<std::string> MakeKey(const Step &step)
{
    HKEY key = nullptr;
    if (auto error = CreateKey(step.path, &key))
        return error;
    RegCloseKey(key);
    return std::nullopt;
}

std::optional<std::string> SetBinary(const Step &step)
{
    return SetValue(step, REG_BINARY, step.bytes.data(), static_cast<DWORD>(step.bytes.size()));
}

std::optional<std::string> SetDword(const Step &step)
{
    DWORD value = static_cast<DWORD>(step.number);
    return SetValue(step, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
}

std::optional<std::string> SetString(const Step &step)
{
    // REG_SZ data is the wide text with its terminator, counted in bytes.
    const auto *data = reinterpret_cast<const BYTE *>(step.text.c_str());
    auto size = static_cast<DWORD>((step.text.size() + 1) * sizeof(WCHAR));
    return SetValue(step, REG_SZ, data, size);
}

// The host path of a device path: "\HOSTS" is FileStoreRoot()/"HOSTS".
std::optional<std::filesystem::path> HostPath(const std::wstring &devicePath)
{
    std::filesystem::path path = device::FileStoreRoot();
    std::wstring part;
    std::wistringstream parts(devicePath.substr(1));
    while (std::getline(parts, part, L'\\')) {
        if (part.empty() || part == L"." || part == L"..")
            return std::nullopt;
        path /= EncodeUtf8(part);
    }
    return path;
}

std::optional<std::string> WriteFile(const Step &step)
{
    auto path = HostPath(step.path);
    if (!path)
        return "the device path " + Quote(step.path) + " names no file";
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(step.bytes.data()),
              static_cast<std::streamsize>(step.bytes.size()));
    out.close();
    if (!out)
        return "cannot write " + path->string();
    return std::nullopt;
}

// device.conf keeps its other lines; the key gets exactly one line.
std::optional<std::string> WriteSetting(std::string_view key, std::string_view value)
{
    std::filesystem::path conf = device::DataDirectory() / "device.conf";
    std::string kept;
    {
        std::ifstream in(conf);
        std::string line;
        while (std::getline(in, line)) {
            if (line.starts_with(std::string(key) + "="))
                continue;
            kept += line + "\n";
        }
    }
    std::ofstream out(conf, std::ios::trunc);
    out << kept << key << "=" << value << "\n";
    out.close();
    if (!out)
        return "cannot write " + conf.string();
    return std::nullopt;
}

} // namespace

std::optional<std::string> RunSetUpStep(const Step &step)
{
    switch (step.command) {
    case Command::Reg:
    case Command::RegBin:
        return SetBinary(step);
    case Command::RegKey:
        return MakeKey(step);
    case Command::RegDword:
        return SetDword(step);
    case Command::RegSz:
        return SetString(step);
    case Command::File:
    case Command::FileHex:
        return WriteFile(step);
    case Command::LogPixelsY:
        return WriteSetting("logpixelsy", std::to_string(step.number));
    case Command::FailWrite:
        registry::FailStorageAtWrite(static_cast<int>(step.number));
        return std::nullopt;
    default:
        return "not a set-up line";
    }
}

} // namespace wce::driver
