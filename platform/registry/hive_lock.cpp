// hive_lock.cpp - the lock file that keeps a second process off the hive.
#include "registry/hive_lock.h"

#include "device/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace wce::registry
{

std::optional<LockFailure> HiveLock::Acquire(const std::filesystem::path &file,
                                             std::chrono::milliseconds patience)
{
    Release();
    using Cause = LockFailure::Cause;
    // Never waits to open: a FIFO in its place is refused, not waited on.
    if (auto refusal = device::NotAPlainFile(file))
        return LockFailure{Cause::NotAPlainFile, *refusal};
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES)) {
        // On storage nobody may write, a lock only keeps readers in turn;
        // with no lock file there at all, nobody writes the hive either.
        fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT)
            return std::nullopt;
    }
    if (fd >= 0) {
        if (auto refusal = device::OpenedNotAPlainFile(file, fd)) {
            close(fd);
            return LockFailure{Cause::NotAPlainFile, *refusal};
        }
    }
    if (fd < 0)
        return LockFailure{Cause::Unusable, std::string("its lock file cannot be opened (") +
                                                std::strerror(errno) + ")"};
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            std::string error = std::string("it cannot be locked (") + std::strerror(errno) + ")";
            close(fd);
            return LockFailure{Cause::Unusable, error};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return LockFailure{Cause::Busy, "it is in use by another process (waited " +
                                                std::to_string(patience.count()) + " ms)"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_fd = fd;
    return std::nullopt;
}

void HiveLock::Release()
{
    if (m_fd < 0)
        return;
    close(m_fd); // closing drops the lock
    m_fd = -1;
}

} // namespace wce::registry
