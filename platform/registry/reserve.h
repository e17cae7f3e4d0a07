/*
 * reserve.h - room on the device held for the hive between sessions: a
 * file of allocated blocks (registry.reserve, beside registry.db) given
 * back just before the hive opens, so that opening its journal finds room.
 * While the hive is open, the room its changes need is held in the files
 * a commit writes (Storage::Reserve).
 *
 * It grows in steps of kStep, so most calls find the room already there
 * and make no system call; when a step does not fit it takes exactly what
 * was asked.
 */
#ifndef WCE_REGISTRY_RESERVE_H
#define WCE_REGISTRY_RESERVE_H

#include <cstdint>
#include <filesystem>

namespace wce::registry
{

class SpaceReserve
{
  public:
    static constexpr uint64_t kStep = 1 << 20;

    SpaceReserve() = default;
    ~SpaceReserve() { Close(); }
    SpaceReserve(const SpaceReserve &) = delete;
    SpaceReserve &operator=(const SpaceReserve &) = delete;

    // 0, or the errno of opening (creating) the file.
    int Open(const std::filesystem::path &file);
    bool IsOpen() const { return m_fd >= 0; }
    uint64_t Size() const { return m_size; }
    // False, and the size as it was, when the device has no room.
    bool GrowTo(uint64_t bytes);
    // Gives the room back to the device (to the database's files).
    void Release() { ShrinkTo(0); }
    void ShrinkTo(uint64_t bytes);
    void Close();

  private:
    bool Allocate(uint64_t bytes);

    int m_fd = -1;
    uint64_t m_size = 0;
};

} // namespace wce::registry

#endif
