/*
 * fault_vfs.h - the SQLite file system the registry's database goes
 * through: the platform's own, with the faults of storage_faults.h.
 */
#ifndef WCE_REGISTRY_FAULT_VFS_H
#define WCE_REGISTRY_FAULT_VFS_H

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3_file;

namespace wce::registry
{

// The name to pass to sqlite3_open_v2 (registered on first call).
const char *FaultVfsName();

// The injected disk (LimitStorageSpace): takes `bytes` of its free room
// (false when there is not that much), or gives them back.  Without a
// limit there is always room.
bool TakeSpace(int64_t bytes);
void GiveSpace(int64_t bytes);
// Room held in a file SQLite has open (the database or its journal, as
// SQLITE_FCNTL_FILE_POINTER or _JOURNAL_POINTER give it): the file is
// grown with allocated blocks to at least `bytes` (false, and the file as
// it was, when the device has no room), and from now on SQLite's own
// truncations of it keep `bytes`, so the room stays in the file for the
// writes that need it and nobody else can take it.  CutFileRoom lowers the
// hold and gives back what lies beyond it.
bool HoldFileRoom(sqlite3_file *file, int64_t bytes);
void CutFileRoom(sqlite3_file *file, int64_t bytes);
// The blocks of the journal's shared index that `frames` frames need,
// made now (false when the device has no room for them).
bool HoldIndexRoom(sqlite3_file *database, int64_t frames);

// The sentence naming the last file SQLite was refused because it is not
// a plain file (a FIFO, a folder, a device), once; nothing if none was.
std::optional<std::string> TakeRefusedFile();
// The code every change answers while ProtectStorage is in force, or 0.
long InjectedProtection();
// Counts one change of the registry; true when RefuseChangeAt refuses it.
bool ChangeRefused();
// Reads the FERROWYN_REGISTRY_* faults of the environment (see
// storage_faults.h); `opened` tells whether the hive has opened.
void ArmFaultsFromEnvironment(bool opened);

} // namespace wce::registry

#endif
