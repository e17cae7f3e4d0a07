/*
 * wfopen.cpp - _wfopen: files of the device's file store.
 *
 * Modes are the C library's ("r", "w", "a", "+", "b"), with "t" for text
 * as on Windows.  Text mode (no "b") for reading also handles byte-order
 * marks, UTF-16 files and stray bytes (text_decoding.h); writing is done
 * in bytes as given.  Not done: "\r\n" translation, sharing modes, "ccs=".
 */
#include <windows.h>

#include "crt/device_path.h"
#include "crt/text_decoding.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wce::crt
{

namespace
{

struct Mode {
    std::string host; // the mode for fopen
    bool read = false, write = false, text = true;
};

bool ParseMode(const wchar_t *mode, Mode &out)
{
    if (!mode || (mode[0] != L'r' && mode[0] != L'w' && mode[0] != L'a'))
        return false;
    out.host = static_cast<char>(mode[0]);
    out.read = mode[0] == L'r';
    out.write = !out.read;
    for (const wchar_t *m = mode + 1; *m; ++m) {
        if (*m == L'+') {
            out.host += '+';
            out.read = out.write = true;
        } else if (*m == L'b') {
            out.host += 'b';
            out.text = false;
        } else if (*m != L't') {
            return false;
        }
    }
    return true;
}

bool ReadAll(int fd, std::string &bytes)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// A read-only stream over `text`, backed by memory but an ordinary file
// descriptor, so the wide-character functions work on it.
FILE *StreamOf(const std::string &text)
{
    int fd = memfd_create("ferrowyn-text", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    FILE *stream = fdopen(fd, "r");
    if (!stream)
        close(fd);
    return stream;
}

FILE *OpenTextForReading(const std::filesystem::path &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::string bytes;
    if (!ReadAll(fd, bytes)) {
        int saved = errno;
        close(fd);
        errno = saved;
        return nullptr;
    }
    TextPlan plan = PlanTextRead(bytes);
    if (plan.recoded) {
        close(fd);
        return StreamOf(*plan.recoded);
    }
    lseek(fd, static_cast<off_t>(plan.skip), SEEK_SET);
    FILE *stream = fdopen(fd, "r");
    if (!stream)
        close(fd);
    return stream;
}

} // namespace

} // namespace wce::crt

WINAPI_BEGIN

FILE *_wfopen(const wchar_t *filename, const wchar_t *mode)
{
    using namespace wce::crt;
    Mode parsed;
    if (!filename || !ParseMode(mode, parsed)) {
        errno = EINVAL;
        return nullptr;
    }
    int error = 0;
    PathUse use = parsed.host[0] == 'r' ? PathUse::Existing : PathUse::MayCreate;
    std::filesystem::path path = ResolveDevicePath(filename, use, error);
    if (path.empty()) {
        errno = error;
        return nullptr;
    }
    if (parsed.text && parsed.read && !parsed.write)
        return OpenTextForReading(path);
    return fopen(path.c_str(), parsed.host.c_str());
}

WINAPI_END
