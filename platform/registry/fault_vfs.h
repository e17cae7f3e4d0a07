/*
 * fault_vfs.h - the SQLite file system the registry's database goes
 * through: the platform's own, with a write that can be made to fail.
 */
#ifndef WCE_REGISTRY_FAULT_VFS_H
#define WCE_REGISTRY_FAULT_VFS_H

namespace wce::registry
{

// The name to pass to sqlite3_open_v2 (registered on first call).
const char *FaultVfsName();

} // namespace wce::registry

#endif
