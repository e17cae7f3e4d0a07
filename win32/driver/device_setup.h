/*
 * device_setup.h - the device's side of a scenario on desktop Windows: the
 * registry below HKLM\Comm (cleared before a run, set up and printed as the
 * scenario says) and the device's files, which live below the folder that
 * is the root of the program's current drive (the device path \HOSTS is
 * ROOT\HOSTS).
 */
#ifndef WIN32_DRIVER_DEVICE_SETUP_H
#define WIN32_DRIVER_DEVICE_SETUP_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wce::driver::win32
{

// Removes HKLM\Comm with everything below it; true when it is gone.
bool ClearDeviceRegistry();

// Creates HKLM\PATH; with a value name, also sets that value.
bool WriteRegistryKey(const std::wstring &path);
bool WriteRegistryValue(const std::wstring &path, const std::wstring &name, DWORD type,
                        const std::vector<uint8_t> &data);

bool WriteDeviceFile(const std::wstring &root, const std::wstring &devicePath,
                     const std::vector<uint8_t> &bytes);

} // namespace wce::driver::win32

#endif
