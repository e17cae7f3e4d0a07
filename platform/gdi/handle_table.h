/*
 * handle_table.h - the slots behind GDI handles.  A handle names its slot
 * (low 16 bits, counted from 1), the slot's generation (the next 16) and
 * the kind of object (a tag in bits 32 to 39), so a handle that was freed,
 * that belongs to another kind or that was never made finds nothing.
 */
#ifndef WCE_GDI_HANDLE_TABLE_H
#define WCE_GDI_HANDLE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wce::gdi
{

template <typename T> class HandleTable
{
  public:
    explicit HandleTable(uint8_t tag) : m_tag(uintptr_t{tag} << 32) {}

    // Takes the object in and returns its handle's value.
    uintptr_t Add(std::unique_ptr<T> object)
    {
        size_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = m_slots.size();
            m_slots.emplace_back();
        }
        m_slots[slot].object = std::move(object);
        return m_tag | (uintptr_t{m_slots[slot].generation} << 16) | (slot + 1);
    }

    T *Find(uintptr_t value) const
    {
        if ((value & kTagMask) != m_tag || (value >> 40) != 0)
            return nullptr;
        size_t low = value & 0xFFFF;
        auto generation = static_cast<uint16_t>((value >> 16) & 0xFFFF);
        if (low == 0 || low > m_slots.size() || m_slots[low - 1].generation != generation)
            return nullptr;
        return m_slots[low - 1].object.get();
    }

    // Frees the object; its handle, and every copy of it, finds nothing
    // from now on, even once the slot holds another object.
    void Remove(uintptr_t value)
    {
        if (!Find(value))
            return;
        size_t slot = (value & 0xFFFF) - 1;
        Slot &entry = m_slots[slot];
        entry.object.reset();
        entry.generation = static_cast<uint16_t>(entry.generation % 0xFFFF + 1);
        m_free.push_back(slot);
    }

    // Every live object, in the order of the slots.
    template <typename Visit> void ForEach(Visit &&visit) const
    {
        for (const Slot &slot : m_slots) {
            if (slot.object)
                visit(*slot.object);
        }
    }

  private:
    static constexpr uintptr_t kTagMask = uintptr_t{0xFF} << 32;

    struct Slot {
        std::unique_ptr<T> object;
        uint16_t generation = 1;
    };

    uintptr_t m_tag;
    std::vector<Slot> m_slots;
    std::vector<size_t> m_free;
};

} // namespace wce::gdi

#endif
