/*
 * fault_vfs.h - the SQLite file system the registry's database goes
 * through: the platform's own, with the faults of storage_faults.h.
 */
#ifndef WCE_REGISTRY_FAULT_VFS_H
#define WCE_REGISTRY_FAULT_VFS_H

#include <cstdint>
#include <optional>
#include <string>

namespace wce::registry
{

// The name to pass to sqlite3_open_v2 (registered on first call).
const char *FaultVfsName();

// The injected disk (LimitStorageSpace): takes `bytes` of its free room
// (false when there is not that much), or gives them back.  Without a
// limit there is always room.
bool TakeSpace(int64_t bytes);
void GiveSpace(int64_t bytes);
// The sentence naming the last file SQLite was refused because it is not
// a plain file (a FIFO, a folder, a device), once; nothing if none was.
std::optional<std::string> TakeRefusedFile();
// The code every change answers while ProtectStorage is in force, or 0.
long InjectedProtection();
// Reads the FERROWYN_REGISTRY_* faults of the environment (see
// storage_faults.h); `opened` tells whether the hive has opened.
void ArmFaultsFromEnvironment(bool opened);

} // namespace wce::registry

#endif
