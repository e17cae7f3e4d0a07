/*
 * file_store.h - copying files into and out of the device's file store.
 * Device paths ("\HOSTS") go through the device's own path mapping, so a
 * path that would leave the file store is refused as the device refuses it.
 */
#ifndef FERROWYN_DEVICE_FILE_STORE_H
#define FERROWYN_DEVICE_FILE_STORE_H

#include <cstddef>
#include <optional>
#include <string>

namespace ferrowyn_device
{

// The number of bytes copied, or nothing with `error` saying why not.
std::optional<size_t> PutFile(const std::string &hostFile, const std::string &devicePath,
                              std::string &error);
std::optional<size_t> GetFile(const std::string &devicePath, const std::string &hostFile,
                              std::string &error);

} // namespace ferrowyn_device

#endif
