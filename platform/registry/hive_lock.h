/*
 * hive_lock.h - one process at a time writes a device's hive: an exclusive
 * lock on registry.lock, held from the registry's first use to its close.
 */
#ifndef WCE_REGISTRY_HIVE_LOCK_H
#define WCE_REGISTRY_HIVE_LOCK_H

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace wce::registry
{

struct LockFailure {
    enum class Cause {
        Busy,          // another process holds it
        NotAPlainFile, // something else stands in the lock file's place
        Unusable,      // the lock file cannot be opened or locked
    };
    Cause cause;
    std::string detail;
};

class HiveLock
{
  public:
    HiveLock() = default;
    ~HiveLock() { Release(); }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

    // Waits at most `patience` for another process to let go; returns why it failed.
    std::optional<LockFailure> Acquire(const std::filesystem::path &file,
                                       std::chrono::milliseconds patience);
    void Release();

  private:
    int m_fd = -1;
};

} // namespace wce::registry

#endif
