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
    explicit HandleTable(uint8_t tag) : tag_(uintptr_t{tag} << 32) {}

    // Takes the object in and returns its handle's value.
    uintptr_t Add(std::unique_ptr<T> object)
    {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = slots_.size();
            slots_.emplace_back();
        }
        slots_[slot].object = std::move(object);
        return tag_ | (uintptr_t{slots_[slot].generation} << 16) | (slot + 1);
    }

    T *Find(uintptr_t value) const
    {
        if ((value & kTagMask) != tag_ || (value >> 40) != 0)
            return nullptr;
        size_t low = value & 0xFFFF;
        auto generation = static_cast<uint16_t>((value >> 16) & 0xFFFF);
        if (low == 0 || low > slots_.size() || slots_[low - 1].generation != generation)
            return nullptr;
        return slots_[low - 1].object.get();
    }

    // Frees the object; its handle, and every copy of it, finds nothing
    // from now on, even once the slot holds another object.
    void Remove(uintptr_t value)
    {
        if (!Find(value))
            return;
        size_t slot = (value & 0xFFFF) - 1;
        Slot &entry = slots_[slot];
        entry.object.reset();
        entry.generation = static_cast<uint16_t>(entry.generation % 0xFFFF + 1);
        free_.push_back(slot);
    }

    // Every live object, in the order of the slots.
    template <typename Visit> void ForEach(Visit &&visit) const
    {
        for (const Slot &slot : slots_) {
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

    uintptr_t tag_;
    std::vector<Slot> slots_;
    std::vector<size_t> free_;
};

} // namespace wce::gdi

#endif
