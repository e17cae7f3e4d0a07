// plain_file.cpp - what stands where the layer expects a plain file.
#include "device/plain_file.h"

#include <sys/stat.h>

namespace wce::device
{

namespace
{

std::string Refusal(const std::filesystem::path &file, mode_t mode)
{
    return file.string() + " is " + KindOfFile(mode) + ", not a plain file: remove it";
}

} // namespace

const char *KindOfFile(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    // Reached for a regular file too, so callers test S_ISREG first.
    return "a file of another kind";
}

std::optional<std::string> NotAPlainFile(const std::filesystem::path &file)
{
    struct stat st {
    };
    // A failed lstat, whatever its cause, counts as nothing in the way. Because lstat does not
    // follow links, a symbolic link is refused even when it leads to a plain file.
    if (lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    return Refusal(file, st.st_mode);
}

std::optional<std::string> OpenedNotAPlainFile(const std::filesystem::path &file, int fd)
{
    struct stat st {
    };
    // Asks the descriptor, not the path, so the answer holds for the file really opened even if
    // the name has since been given to another.
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    return Refusal(file, st.st_mode);
}

} // namespace wce::device
