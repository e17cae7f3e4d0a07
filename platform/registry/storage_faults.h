/*
 * storage_faults.h - making the registry's storage fail on purpose, so
 * tests can show that a failed write loses nothing committed and reports
 * nothing as done that was not.
 *
 * A storage write is one write of bytes into the database or its journal
 * (the files SQLite writes).  The environment variable
 * FERROWYN_REGISTRY_FAIL_AT=n does the same for a whole process, counted
 * from the moment its hive has opened.
 */
#ifndef WCE_REGISTRY_STORAGE_FAULTS_H
#define WCE_REGISTRY_STORAGE_FAULTS_H

namespace wce::registry
{

// The nth storage write from now fails (once); 0 turns the fault off.
void FailStorageAtWrite(int n);

} // namespace wce::registry

#endif
