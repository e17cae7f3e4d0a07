/*
 * plain_file.h - the files the layer keeps beside the device's data (the
 * hive's journals, reserve and lock, the start lock) are plain files or
 * absent.  Anything else in their place (a FIFO, a folder, a device, a
 * socket, a symbolic link) stops the start at once, named, before anything
 * opens it in a way that could wait on it.
 */
#ifndef WCE_DEVICE_PLAIN_FILE_H
#define WCE_DEVICE_PLAIN_FILE_H

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace wce::device
{

// "a FIFO", "a folder", "a character device" ... for a file of that mode.
const char *KindOfFile(mode_t mode);

// Nothing when `file` is a plain file or is not there; else, for the
// person, what stands there instead and what to do, as one sentence:
// "/dev/registry.db-journal is a FIFO, not a plain file: remove it".
// The file itself is looked at, not what a symbolic link points to.
std::optional<std::string> NotAPlainFile(const std::filesystem::path &file);

// The same sentence for a file already open as `fd`, or nothing when it
// is a plain file.
std::optional<std::string> OpenedNotAPlainFile(const std::filesystem::path &file, int fd);

} // namespace wce::device

#endif
