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
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot &slot = slots_[index];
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
    if (generation == 0 || index >= slots_.size())
        return nullptr;
    Slot &slot = slots_[index];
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
    free_.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu));
    return true;
}

void HandleTable::CloseAll()
{
    // Generations stay, so handles from before remain refused afterwards.
    for (size_t index = 0; index < slots_.size(); ++index) {
        if (!slots_[index].key)
            continue;
        --slots_[index].key->openHandles;
        slots_[index].key = nullptr;
        free_.push_back(static_cast<uint32_t>(index));
    }
}

} // namespace wce::registry
