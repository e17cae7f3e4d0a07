// reserve.cpp - the hive's reserve of room on the device.
#include "registry/reserve.h"

#include "registry/fault_vfs.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wce::registry
{

// Closes what was open before, then opens or creates the file. An existing file's size counts as
// room already held, so the room left by an earlier run serves again.
int SpaceReserve::Open(const std::filesystem::path &file)
{
    Close();
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    struct stat st {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return EINVAL;
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(st.st_size);
    return 0;
}

bool SpaceReserve::Allocate(uint64_t bytes)
{
    if (bytes <= m_size)
        return true;
    // The accounting is charged before the disk is asked, and the same amount is handed back if
    // posix_fallocate fails.
    if (!TakeSpace(static_cast<int64_t>(bytes - m_size)))
        return false;
    if (posix_fallocate(m_fd, 0, static_cast<off_t>(bytes)) != 0) {
        GiveSpace(static_cast<int64_t>(bytes - m_size));
        // A failed allocation may leave blocks behind; what was held stays.
        if (ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) {
        }
        return false;
    }
    m_size = bytes;
    return true;
}

bool SpaceReserve::GrowTo(uint64_t bytes)
{
    if (m_fd < 0)
        return false;
    if (bytes <= m_size)
        return true;
    // Rounds up to whole steps: 1,500,000 bytes become 2 * 1,048,576 = 2,097,152. If that does not
    // fit, the exact amount is tried.
    uint64_t step = (bytes + kStep - 1) / kStep * kStep;
    return Allocate(step) || Allocate(bytes);
}

void SpaceReserve::ShrinkTo(uint64_t bytes)
{
    if (m_fd < 0 || m_size <= bytes)
        return;
    // m_size follows the file, so it changes only once the truncation has succeeded.
    if (ftruncate(m_fd, static_cast<off_t>(bytes)) == 0) {
        GiveSpace(static_cast<int64_t>(m_size - bytes));
        m_size = bytes;
    }
}

void SpaceReserve::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_size = 0;
}

} // namespace wce::registry
