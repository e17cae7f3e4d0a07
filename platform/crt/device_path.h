/*
 * device_path.h - device file paths ("\HOSTS", "\dir\file") as host paths
 * inside the emulated device's file store.
 *
 * Names match case-insensitively, as on the device, when no name of the
 * exact case exists.  A path that would leave the file store is refused:
 * "..", a drive or host path ("C:", "/etc"), or a symbolic link that
 * points outside.  Not done: wildcards, share names, alternate streams.
 */
#ifndef WCE_CRT_DEVICE_PATH_H
#define WCE_CRT_DEVICE_PATH_H

#include <filesystem>
#include <string_view>

namespace wce::crt
{

enum class PathUse {
    Existing, // the file must exist (reading)
    MayCreate // the file may be made (writing); its directory must exist
};

// The host path, or an empty path with `error` set to an errno value.
std::filesystem::path ResolveDevicePath(std::u16string_view devicePath, PathUse use, int &error);

} // namespace wce::crt

#endif
