// handle_table.cpp - slots and generations behind HKEY values.
#include "registry/handle_table.h"

#include "registry/key.h"

namespace wce::registry
{

namespace
{

// Handles lie above 2^32 so they never meet the predefined keys
// (0x80000000 and up) or small numbers passed by mistake.
constexpr uint64_t kGenerationShift = 32;

} // namespace

HKEY HandleTable::Open(Key *key)
{
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    Slot &slot = m_slots[index];
    slot.key = key;
    slot.generation = (slot.generation + 1) & 0x7FFFFFFF;
    if (slot.generation == 0)
        slot.generation = 1;
    ++key->openHandles;
    uint64_t value = (uint64_t(slot.generation) << kGenerationShift) | index;
    return reinterpret_cast<HKEY>(static_cast<uintptr_t>(value));
}

Key **HandleTable::Find(HKEY handle)
{
    uint64_t value = reinterpret_cast<uintptr_t>(handle);
    uint32_t generation = static_cast<uint32_t>(value >> kGenerationShift);
    uint64_t index = value & 0xFFFFFFFFu;
    if (generation == 0 || index >= m_slots.size())
        return nullptr;
    Slot &slot = m_slots[index];
    if (!slot.key || slot.generation != generation)
        return nullptr;
    return &slot.key;
}

bool HandleTable::Close(HKEY handle)
{
    Key **key = Find(handle);
    if (!key)
        return false;
    --(*key)->openHandles;
    *key = nullptr;
    m_free.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu));
    return true;
}

void HandleTable::CloseAll()
{
    // Generations stay, so handles from before remain refused afterwards.
    for (size_t index = 0; index < m_slots.size(); ++index) {
        if (!m_slots[index].key)
            continue;
        --m_slots[index].key->openHandles;
        m_slots[index].key = nullptr;
        m_free.push_back(static_cast<uint32_t>(index));
    }
}

} // namespace wce::registry
