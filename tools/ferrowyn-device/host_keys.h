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

// Why the registry cannot be used now (a running copy of the program
// holds it), or nothing.  Checked before any registry call, so the tool
// never waits for or touches a hive that is in use.
std::optional<std::string> RegistryInUse();

// Both host keys with everything below them, depth first.
std::vector<RegKey> ReadHostKeys();

// One line per host: SET ADDRESS NAME.
void PrintHosts(std::FILE *out);

// Applies the keys below the two host keys; every other key is named on
// `report` and left out.  Nothing is kept unless Commit() follows.
bool ApplyHostKeys(const std::vector<RegKey> &keys, std::FILE *report, std::string &error);

// Deletes every key and value of the registry.
bool EraseRegistry(std::string &error);

// Writes what was changed to the device's registry.db and lets go of it.
bool Commit(std::string &error);

} // namespace ferrowyn_device

#endif
