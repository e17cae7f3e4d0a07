// file_store.cpp - put and get.
#include "file_store.h"

#include "crt/device_path.h"
#include "device/device.h"
#include "reg_text.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ferrowyn_device
{

namespace fs = std::filesystem;

namespace
{

// Copies one file between the host and the device's file store, in either direction. Both ways
// check the device path, have it resolved to a host path, read the source whole into memory and
// only then write the target. A step that fails fills the caller's error text and returns false,
// which ends the copy there.
std::optional<std::u16string> DevicePath(const std::string &text, std::string &error)
{
    auto utf16 = Utf16FromUtf8(text);
    if (!utf16 || text.empty() || text[0] != '\\') {
        error = "a device path starts with \\ (as '\\HOSTS', quoted for the shell) and is "
                "UTF-8, not " +
                text;
        return std::nullopt;
    }
    return utf16;
}

bool ReadWhole(const fs::path &file, std::string &bytes, std::string &error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    // For an empty file this sets the fail bit of buffer, not of in. Only in.bad() is tested
    // afterwards, so an empty file is read as zero bytes and not as an error.
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + file.string();
        return false;
    }
    bytes = buffer.str();
    return true;
}

// Written beside the target and renamed over it, so a failed copy leaves
// the old file as it was.
bool WriteWhole(const fs::path &file, const std::string &bytes, std::string &error)
{
    // The suffix is added to the full name, so the temporary file is in the target's own folder
    // and the rename stays within one file system.
    fs::path temporary = file;
    temporary += ".ferrowyn-device-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Without the flush, bytes still in the stream's buffer could fail to be written after the
        // check below.
        out.flush();
        if (!out) {
            // The text is built first because close and remove may change errno.
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        // This reuses ec, so the message above has to be made before it.
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::string Reason(int error)
{
    return error == ENOENT ? "no such file or folder on the device" : std::strerror(error);
}

} // namespace

// The path's form is checked and the host file read before any folder is created, so a mistyped
// name leaves no trace on the device.
bool PutFile(const std::string &hostFile, const std::string &devicePath, std::string &error)
{
    auto path = DevicePath(devicePath, error);
    if (!path)
        return false;
    std::string bytes;
    if (!ReadWhole(hostFile, bytes, error))
        return false;
    // A new device has no file store yet.
    std::error_code ec;
    fs::create_directories(wce::device::FileStoreRoot(), ec);
    int why = 0;
    fs::path target = wce::crt::ResolveDevicePath(*path, wce::crt::PathUse::MayCreate, why);
    if (target.empty()) {
        error = "cannot write " + devicePath + ": " + Reason(why);
        return false;
    }
    return WriteWhole(target, bytes, error);
}

// The host file is written only after the source has been read completely; a failed read leaves an
// existing host file alone.
bool GetFile(const std::string &devicePath, const std::string &hostFile, std::string &error)
{
    auto path = DevicePath(devicePath, error);
    if (!path)
        return false;
    int why = 0;
    fs::path source = wce::crt::ResolveDevicePath(*path, wce::crt::PathUse::Existing, why);
    if (source.empty()) {
        error = "cannot read " + devicePath + ": " + Reason(why);
        return false;
    }
    // Anything but a plain file (a folder, a FIFO) could block or mislead.
    std::error_code ec;
    // An error during the check also gives false, so a file that cannot be examined is refused as
    // well.
    if (!fs::is_regular_file(source, ec)) {
        error = "cannot read " + devicePath + ": not a plain file";
        return false;
    }
    std::string bytes;
    return ReadWhole(source, bytes, error) && WriteWhole(hostFile, bytes, error);
}

} // namespace ferrowyn_device
