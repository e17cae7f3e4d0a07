// name_table.cpp - finding a subkey by name.
#include "registry/name_table.h"

#include "registry/key.h"
#include "registry/key_name.h"

#include <algorithm>

namespace wce::registry
{

Key *NameTable::Find(std::string_view name, uint32_t hash) const
{
    if (m_slots.empty())
        return nullptr;
    // The probe ends because Reserve leaves at least a quarter of the slots empty.
    for (size_t i = SlotOf(hash);; i = (i + 1) & (m_slots.size() - 1)) {
        Key *key = m_slots[i];
        if (!key)
            return nullptr;
        if (key->nameHash == hash && CompareNames(key->Name(), name) == 0)
            return key;
    }
}

void NameTable::Place(Key *key)
{
    size_t i = SlotOf(key->nameHash);
    while (m_slots[i])
        i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = key;
}

void NameTable::Reserve(size_t count)
{
    // Room for them already: at most three quarters full.
    if (count * 4 <= m_slots.size() * 3)
        return;
    // Doubling from 8 keeps the size a power of two, which SlotOf's mask needs: a seventh key
    // fails 28 <= 24 and takes the table from 8 slots to 16.
    size_t size = std::max<size_t>(8, m_slots.size());
    while (size * 3 < count * 4)
        size *= 2;
    std::vector<Key *> old(size, nullptr);
    old.swap(m_slots);
    for (Key *key : old) {
        if (key)
            Place(key);
    }
}

void NameTable::Insert(Key *key)
{
    Reserve(m_count + 1);
    Place(key);
    ++m_count;
}

void NameTable::Remove(const Key *key)
{
    if (m_slots.empty())
        return;
    size_t mask = m_slots.size() - 1;
    size_t hole = SlotOf(key->nameHash);
    while (m_slots[hole] && m_slots[hole] != key)
        hole = (hole + 1) & mask;
    if (!m_slots[hole])
        return;
    // Emptying the slot alone would cut the probe run, and Find would miss keys beyond it.
    m_slots[hole] = nullptr;
    --m_count;
    // Shift back the keys after the hole that could not sit in their own slot.
    for (size_t i = (hole + 1) & mask; m_slots[i]; i = (i + 1) & mask) {
        size_t home = SlotOf(m_slots[i]->nameHash);
        // A key may fill the hole unless its home lies after the hole and up to i, wrapping round:
        // with 8 slots, hole 7 and i 0, home 7 moves and home 0 stays.
        bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (movable) {
            m_slots[hole] = m_slots[i];
            m_slots[i] = nullptr;
            hole = i;
        }
    }
}

} // namespace wce::registry
