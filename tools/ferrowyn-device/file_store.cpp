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
using wce::crt::PathUse;

namespace
{

// Copies one file between the host and the emulated device, in either direction, and returns the
// number of bytes or else a message in error. Both directions check the spelling of the device
// path first and then have ResolveDevicePath turn it into a host path. The content is read into
// memory in full before writing begins, so a failed read leaves the target untouched.
std::optional<std::u16string> DevicePath(const std::string &text, std::string &error)
{
    // The result is looked at only after the test for a leading backslash, so a path with both
    // faults is reported as not being a device path.
    auto utf16 = Utf16FromUtf8(text);
    if (text.empty() || text[0] != '\\') {
        error = "'" + text +
                "' is not a device path: one starts with \\ (as '\\HOSTS', quoted for the shell)";
        return std::nullopt;
    }
    if (!utf16) {
        error = "the device path " + text + " is not UTF-8";
        return std::nullopt;
    }
    // The device's own mapping takes \dir\ for \dir; a name is asked for.
    if (text.back() == '\\' || text.back() == '/') {
        error = text + " names a folder";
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
    buffer << in.rdbuf();
    // An empty file is no error: inserting nothing sets the fail state on buffer, not on in, so
    // the result is an empty string and true.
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
    fs::path temporary = file;
    // The suffix is added to the full name, as in notes.txt.ferrowyn-device-new, which keeps the
    // temporary file in the target's folder. A rename cannot cross file systems, so it must not be
    // placed elsewhere.
    temporary += ".ferrowyn-device-new";
    {
        // Anything left under this name by an earlier run is truncated. The enclosing block closes
        // the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out the buffered bytes now, so that a full disk shows in the check below; a
        // failure in the destructor would go unnoticed.
        out.flush();
        if (!out) {
            // The message is built before the cleanup, which could change errno.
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
        // Reuses ec, which is why the rename's message had to be taken from it first.
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Why the device's path mapping refused `devicePath`.
std::string Refusal(const std::string &devicePath, int error, PathUse use)
{
    switch (error) {
    case EACCES:
        return devicePath + " leaves the device's files";
    case EISDIR:
        return devicePath + " names a folder";
    case ENOENT: {
        // When reading, the file itself is what is missing. When creating, a missing file is
        // expected, so the folder must be at fault: \dir\a.txt is reported with the folder \dir.
        if (use == PathUse::Existing)
            return "the device has no file " + devicePath;
        std::string folder = devicePath.substr(0, devicePath.find_last_of('\\'));
        return "the device has no folder " + folder + " for " + devicePath;
    }
    }
    return devicePath + ": " + std::strerror(error);
}

} // namespace

std::optional<size_t> PutFile(const std::string &hostFile, const std::string &devicePath,
                              std::string &error)
{
    auto path = DevicePath(devicePath, error);
    if (!path)
        return std::nullopt;
    std::string bytes;
    if (!ReadWhole(hostFile, bytes, error))
        return std::nullopt;
    // A new device has no file store yet.
    std::error_code ec;
    fs::create_directories(wce::device::FileStoreRoot(), ec);
    // Receives the errno-style code that Refusal puts into words when the returned path is empty.
    int why = 0;
    fs::path target = wce::crt::ResolveDevicePath(*path, PathUse::MayCreate, why);
    if (target.empty()) {
        error = Refusal(devicePath, why, PathUse::MayCreate);
        return std::nullopt;
    }
    if (!WriteWhole(target, bytes, error))
        return std::nullopt;
    // An empty file gives an optional holding 0, so callers must test for the presence of a value
    // and not for a nonzero size.
    return bytes.size();
}

std::optional<size_t> GetFile(const std::string &devicePath, const std::string &hostFile,
                              std::string &error)
{
    auto path = DevicePath(devicePath, error);
    if (!path)
        return std::nullopt;
    std::error_code ec;
    // Unlike PutFile, this does not create the file store, so a failed get leaves a new device as
    // it was.
    if (!fs::is_directory(wce::device::FileStoreRoot(), ec)) {
        error = "the device has no files yet (no " + devicePath + ")";
        return std::nullopt;
    }
    int why = 0;
    fs::path source = wce::crt::ResolveDevicePath(*path, PathUse::Existing, why);
    if (source.empty()) {
        error = Refusal(devicePath, why, PathUse::Existing);
        return std::nullopt;
    }
    // Anything but a plain file (a FIFO, a device) could block or mislead.
    if (!fs::is_regular_file(source, ec)) {
        error = devicePath + " is not a plain file";
        return std::nullopt;
    }
    std::string bytes;
    // The order matters: if the read fails, the write is skipped and an existing host file keeps
    // its content.
    if (!ReadWhole(source, bytes, error) || !WriteWhole(hostFile, bytes, error))
        return std::nullopt;
    return bytes.size();
}

} // namespace ferrowyn_device
