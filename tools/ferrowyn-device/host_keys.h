/*
 * host_keys.h - the device's registry as the tool sees it, through the
 * layer's registry API alone (and so with its hive lock): the two host
 * keys read out, .reg keys applied to them, the whole registry erased.
 */
#ifndef FERROWYN_DEVICE_HOST_KEYS_H
#define FERROWYN_DEVICE_HOST_KEYS_H

#include "reg_file.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ferrowyn_device
{

// Why the registry cannot be changed now (a running copy of the program
// holds it), or nothing.  Checked before any registry call, so the tool
// never waits for or touches a hive that is in use.
std::optional<std::string> RegistryInUse();

// From now the registry is read as it was last committed, with no lock
// taken and nothing written: beside a running copy of the program and on
// storage nobody may write.  True when a copy of the program runs on the
// device (its changes since it last saved are not seen).
bool ReadLastSavedState();

// Both host keys with everything below them, depth first.
std::vector<RegKey> ReadHostKeys();

struct HostCount {
    size_t active = 0, inactive = 0;
    size_t notHosts = 0; // keys the program does not list
};

// One line per key directly below a set key: SET ADDRESS NAME for each
// host the program lists, SET - NAME for every other key.
HostCount PrintHosts(std::FILE *out);

// The hosts among `keys` (as read by ReadHostKeys), by the program's rule.
size_t CountHosts(const std::vector<RegKey> &keys);

// Why the registry would refuse a name of the keys below the two host
// keys (the first such), or nothing.
std::optional<std::string> CheckNames(const std::vector<RegKey> &keys);

struct ApplyCount {
    size_t applied = 0, leftOut = 0;
};

// Applies the keys below the two host keys; every other key is named on
// `report` and left out.  Nothing is kept unless Commit() follows.
bool ApplyHostKeys(const std::vector<RegKey> &keys, std::FILE *report, ApplyCount &count,
                   std::string &error);

// Deletes every key and value of the registry.
bool EraseRegistry(std::string &error);

// Writes what was changed to the device's registry.db and lets go of it.
bool Commit(std::string &error);

// What a registry error means, in a user's words.
std::string RegistryErrorText(LONG code);

} // namespace ferrowyn_device

#endif
