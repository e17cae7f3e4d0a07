/*
 * storage_faults.h - making the registry's storage fail on purpose, so
 * tests can show that a failure loses nothing and reports nothing as done
 * that was not.
 *
 * A storage write is one write of bytes into the database or its journal
 * (the files SQLite writes).  The same faults for a whole process, from
 * the moment its hive opens:
 *   FERROWYN_REGISTRY_FAIL_AT=n       FailStorageAtWrite(n)
 *   FERROWYN_REGISTRY_FAIL_READ_AT=n  FailStorageAtRead(n), from before it opens
 *   FERROWYN_REGISTRY_CRASH_AT=n      CrashStorageAtWrite(n, FERROWYN_REGISTRY_CRASH_SEED)
 *   FERROWYN_REGISTRY_FREE_BYTES=n    LimitStorageSpace(n), from before it opens
 *   FERROWYN_REGISTRY_READONLY=denied|protected
 *                                     the hive's files cannot be written
 *                                     (ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT)
 */
#ifndef WCE_REGISTRY_STORAGE_FAULTS_H
#define WCE_REGISTRY_STORAGE_FAULTS_H

#include <cstdint>
#include <vector>

namespace wce::registry
{

// The nth storage write from now fails (once); 0 turns the fault off.
void FailStorageAtWrite(int n);

// The nth change of the registry from now (a key made, a value set, a key
// or a value deleted, each one call) and the `count` - 1 after it are
// refused with ERROR_WRITE_FAULT, as by a device that could not write
// them, whatever the room; 0 turns the fault off.  The hive is left as
// it was by each.
void RefuseChangeAt(int n, int count = 1);
// The nth read of the database or its journal from now fails (once), as
// a read error of the medium would; 0 turns the fault off.
void FailStorageAtRead(int n);

// The device's storage has `bytes` free from now, for the hive's files and
// its reserve together; a negative number lifts the limit.
void LimitStorageSpace(int64_t bytes);
// The device's storage is full from now: the reserve keeps only the room
// the changes not yet committed need, and no more room can be had.
void FillStorage();
// From now the hive's files cannot be written: every change answers
// `code` (ERROR_ACCESS_DENIED or ERROR_WRITE_PROTECT); 0 lifts it.
void ProtectStorage(long code);

// Power cut at the nth storage write from now, in the manner of SQLite's
// own crash tests: of everything written since the file's last sync, each
// write is kept, dropped or torn (some of its 512-byte sectors written,
// the others not), chosen from `seed`; then the process ends at once,
// killed by SIGKILL.  0 turns it off.
void CrashStorageAtWrite(int n, unsigned seed = 1);
// The writes so far and, for each completed sync of the database or its
// journal, the number of writes made before it (since the process began).
int StorageWritesSoFar();
std::vector<int> StorageSyncPoints();

} // namespace wce::registry

#endif
