/*
 * handle_table.h - the HKEY values the registry hands out.
 *
 * A handle is a slot number with the slot's generation, so a closed or
 * made-up handle is recognised and refused (ERROR_INVALID_HANDLE) instead
 * of being followed.  HKEY_LOCAL_MACHINE is not a slot: it names the root.
 */
#ifndef WCE_REGISTRY_HANDLE_TABLE_H
#define WCE_REGISTRY_HANDLE_TABLE_H

#include <windows.h>

#include <cstdint>
#include <vector>

namespace wce::registry
{

struct Key;

class HandleTable
{
  public:
    HKEY Open(Key *key);
    // The slot's key, or nullptr for a handle that is not open.
    Key **Find(HKEY handle);
    bool Close(HKEY handle);
    // Forgets every open handle (the hive they point into is going away).
    void CloseAll();
    template <typename Visit> void ForEachOpen(Visit &&visit)
    {
        for (Slot &slot : m_slots) {
            if (slot.key)
                visit(slot.key);
        }
    }

  private:
    struct Slot {
        Key *key = nullptr;
        uint32_t generation = 0;
    };

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};

} // namespace wce::registry

#endif
