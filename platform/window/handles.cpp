#include "window/handles.h"

#include "device/check.h"
#include "window/system_class.h"

#include <algorithm>

namespace wce::window
{

namespace
{

std::vector<size_t> &FreeWindowSlots()
{
    static std::vector<size_t> free;
    return free;
}

// The slots given so far are 1 to freshSlot - 1.
size_t freshSlot = 1;

// The generation of each slot of windowSlots.
uint16_t slotGenerations[WindowSlotCount];

std::vector<void (*)(HWND)> &FreedListeners()
{
    static std::vector<void (*)(HWND)> listeners;
    return listeners;
}

HWND MakeHandle(size_t slot, uint16_t generation)
{
    uintptr_t value = (static_cast<uintptr_t>(generation) << 16) | (slot << 1);
    return reinterpret_cast<HWND>(value);
}

} // namespace

bool IsForeign(HWND hwnd)
{
    return (reinterpret_cast<uintptr_t>(hwnd) & ForeignBit) != 0;
}

Window *AllocateWindow()
{
    size_t slot;
    if (!FreeWindowSlots().empty()) {
        slot = FreeWindowSlots().back();
        FreeWindowSlots().pop_back();
        // A slot on the free list twice would give two windows one slot.
        WCE_CHECK(slot > 0 && slot < freshSlot && !windowSlots[slot].window);
    } else {
        // A handle has 15 bits for its slot: 0x7FFF windows at once at most.
        if (freshSlot == WindowSlotCount)
            return nullptr;
        slot = freshSlot++;
        slotGenerations[slot] = 1;
    }
    WindowSlot &entry = windowSlots[slot];
    entry.window = std::make_unique<Window>();
    entry.window->handle = MakeHandle(slot, slotGenerations[slot]);
    entry.live = reinterpret_cast<uintptr_t>(entry.window->handle);
    return entry.window.get();
}

void FreeWindow(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return;
    size_t slot = (reinterpret_cast<uintptr_t>(hwnd) & 0xFFFF) >> 1;
    WindowSlot &entry = windowSlots[slot];
    entry.live = 0;
    entry.window.reset();
    // Generations stay within 15 bits so the foreign bit is never set.
    uint16_t &generation = slotGenerations[slot];
    generation = static_cast<uint16_t>(generation % 0x7FFF + 1);
    FreeWindowSlots().push_back(slot);
    for (auto told : FreedListeners())
        told(hwnd);
}

void AtWindowFreed(void (*told)(HWND hwnd))
{
    auto &listeners = FreedListeners();
    if (std::find(listeners.begin(), listeners.end(), told) == listeners.end())
        listeners.push_back(told);
}

std::vector<HWND> &MutableTopLevelWindows()
{
    static std::vector<HWND> windows;
    return windows;
}

const std::vector<HWND> &TopLevelWindows()
{
    return MutableTopLevelWindows();
}

void BringToTop(HWND hwnd)
{
    auto &list = MutableTopLevelWindows();
    auto found = std::find(list.begin(), list.end(), hwnd);
    if (found == list.end() || found == list.begin())
        return;
    list.erase(found);
    list.insert(list.begin(), hwnd);
    InvalidateTree(hwnd);
}

HWND RootOf(HWND hwnd)
{
    Window *w = Find(hwnd);
    // A child whose parent is gone has no root, so the result is null.
    while (w && IsChildWindow(*w) && w->parent)
        w = Find(w->parent);
    return w ? w->handle : nullptr;
}

bool IsDescendant(HWND ancestor, HWND hwnd)
{
    for (Window *w = Find(hwnd); w; w = IsChildWindow(*w) ? Find(w->parent) : nullptr)
        if (w->handle == ancestor)
            return true;
    return false;
}

} // namespace wce::window
