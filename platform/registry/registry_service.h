/*
 * registry_service.h - the registry's life cycle, for start-up, tests and
 * benchmarks.  The hive opens by itself on the first registry call and
 * commits when the program waits for input (idle hook) and at its normal
 * exit (exit hook); these calls do the same at a moment of the caller's
 * choosing.
 */
#ifndef WCE_REGISTRY_REGISTRY_SERVICE_H
#define WCE_REGISTRY_REGISTRY_SERVICE_H

namespace wce::registry
{

enum class CommitOutcome {
    NothingToCommit,
    Committed,
    Failed, // the hive is back at its last commit; the reason went to stderr
};

CommitOutcome CommitNow();

// How the next registry call opens the device's hive.
enum class HiveAccess {
    // The program's: registry.lock keeps other writers off, changes are
    // committed at every wait for input and at exit.
    ReadWrite,
    // A reader's beside a running copy, or on storage nobody may write:
    // the last committed state, read with no lock of the registry's taken
    // and nothing created or written on the device.  Every change answers
    // ERROR_ACCESS_DENIED, silently.  A missing registry.db reads as an
    // empty hive.
    ReadCommitted,
};

// Closes the hive if it is open (committing as CloseHive does); the next
// registry call opens it with `access`.
void SetHiveAccess(HiveAccess access);

// Commits, closes the database and lets go of the device's hive; handles
// still open become invalid.  The next registry call opens the hive again
// (in the data directory then current).
void CloseHive();

} // namespace wce::registry

#endif
