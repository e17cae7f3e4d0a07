/*
 * device_setup.h - the set-up lines of a scenario: registry keys and
 * values written through the registry API as any program on the device
 * would write them, files put into the device's file store, settings of
 * the emulated device, and faults armed in the registry's storage.
 */
#ifndef WCE_DRIVER_DEVICE_SETUP_H
#define WCE_DRIVER_DEVICE_SETUP_H

#include "scenario/scenario.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Each returns the error message when it could not do what it says.
namespace wce::driver::setup
{

std::optional<std::string> MakeKey(const std::u16string &path);
std::optional<std::string> SetBinary(const std::u16string &path, const std::u16string &name,
                                     const std::vector<uint8_t> &data);
std::optional<std::string> SetString(const std::u16string &path, const std::u16string &name,
                                     const std::u16string &text);
std::optional<std::string> SetDword(const std::u16string &path, const std::u16string &name,
                                    uint32_t value);
std::optional<std::string> PutFile(const std::u16string &devicePath,
                                   const std::vector<uint8_t> &bytes);
std::optional<std::string> SetLogPixelsY(long pixelsPerInch);
void FailWriteAt(long write);
// The device's storage full, or write-protected, from now on.
void SetStorage(Storage storage);
// The device's storage full but for `bytes` more than the changes not yet
// saved need, from now on.
void LeaveRoom(long bytes);
// The nth change of the registry from now, and the count - 1 after it, refused.
void RefuseChanges(long nth, long count);

} // namespace wce::driver::setup

#endif
