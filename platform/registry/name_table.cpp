// name_table.cpp - finding a subkey by name.
#include "registry/name_table.h"

#include "registry/key.h"
#include "registry/key_name.h"

namespace wce::registry
{

// Finds keys by probing from the slot of their hash to the first empty one, so a chain may have no
// gap: Remove closes the one it makes. Insert reserves room first, which leaves an empty slot to
// end each search.
Key *NameTable::Find(std::string_view name, uint32_t hash) const
{
    if (slots_.empty())
        return nullptr;
    for (size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
        Key *key = slots_[i];
        if (!key)
            return nullptr;
        if (key->nameHash == hash && CompareNames(key->Name(), name) == 0)
            return key;
    }
}

void NameTable::Place(Key *key)
{
    size_t i = SlotOf(key->nameHash);
    while (slots_[i])
        i = (i + 1) & (slots_.size() - 1);
    slots_[i] = key;
}

void NameTable::Reserve(size_t count)
{
    // Sizes stay powers of two, as SlotOf masks with size - 1. Six keys fit 8 slots (24 < 24
    // fails); a seventh needs 16.
    size_t size = 8;
    while (size * 3 < count * 4)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<Key *> old(size, nullptr);
    old.swap(slots_);
    for (Key *key : old) {
        if (key)
            Place(key);
    }
}

void NameTable::Insert(Key *key)
{
    Reserve(count_ + 1);
    Place(key);
    ++count_;
}

void NameTable::Remove(const Key *key)
{
    if (slots_.empty())
        return;
    size_t mask = slots_.size() - 1;
    size_t hole = SlotOf(key->nameHash);
    while (slots_[hole] && slots_[hole] != key)
        hole = (hole + 1) & mask;
    if (!slots_[hole])
        return;
    slots_[hole] = nullptr;
    --count_;
    // Shift back the keys after the hole that could not sit in their own slot.
    for (size_t i = (hole + 1) & mask; slots_[i]; i = (i + 1) & mask) {
        size_t home = SlotOf(slots_[i]->nameHash);
        // A key stays if its home lies after the hole, up to i, counting round the end. With 8
        // slots, hole 6 and i 0, home 7 stays and home 6 moves.
        bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (movable) {
            slots_[hole] = slots_[i];
            slots_[i] = nullptr;
            hole = i;
        }
    }
}

} // namespace wce::registry
