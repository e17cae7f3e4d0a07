// hive_lock.cpp - the lock file that keeps a second process off the hive.
#include "registry/hive_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace wce::registry
{

std::optional<std::string> HiveLock::Acquire(const std::filesystem::path &file,
                                             std::chrono::milliseconds patience)
{
    Release();
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::string("cannot open the lock file: ") + std::strerror(errno);
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            std::string error = std::string("cannot lock it: ") + std::strerror(errno);
            close(fd);
            return error;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return "it is in use by another process";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fd_ = fd;
    return std::nullopt;
}

void HiveLock::Release()
{
    if (fd_ < 0)
        return;
    close(fd_); // closing drops the lock
    fd_ = -1;
}

} // namespace wce::registry
