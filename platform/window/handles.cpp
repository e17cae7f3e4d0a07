#include "window/handles.h"

#include <algorithm>

namespace wce::window
{

namespace
{

struct Slot {
    std::unique_ptr<Window> window;
    uint16_t generation = 1;
};

std::vector<Slot> &Slots()
{
    static std::vector<Slot> slots;
    return slots;
}

std::vector<size_t> &FreeSlots()
{
    static std::vector<size_t> free;
    return free;
}

HWND MakeHandle(size_t slot, uint16_t generation)
{
    uintptr_t value = (static_cast<uintptr_t>(generation) << 16) | (slot + 1);
    return reinterpret_cast<HWND>(value);
}

} // namespace

bool IsForeign(HWND hwnd)
{
    return (reinterpret_cast<uintptr_t>(hwnd) & ForeignBit) != 0;
}

Window *Find(HWND hwnd)
{
    auto value = reinterpret_cast<uintptr_t>(hwnd);
    if (value == 0 || (value & ForeignBit) || value > 0xFFFFFFFFu)
        return nullptr;
    size_t low = value & 0xFFFF;
    if (low == 0)
        return nullptr;
    size_t slot = low - 1;
    auto generation = static_cast<uint16_t>(value >> 16);
    auto &slots = Slots();
    if (slot >= slots.size() || slots[slot].generation != generation)
        return nullptr;
    return slots[slot].window.get();
}

Window &AllocateWindow()
{
    auto &slots = Slots();
    size_t slot;
    if (!FreeSlots().empty()) {
        slot = FreeSlots().back();
        FreeSlots().pop_back();
    } else {
        slot = slots.size();
        slots.emplace_back();
    }
    slots[slot].window = std::make_unique<Window>();
    slots[slot].window->handle = MakeHandle(slot, slots[slot].generation);
    return *slots[slot].window;
}

void FreeWindow(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return;
    size_t slot = (reinterpret_cast<uintptr_t>(hwnd) & 0xFFFF) - 1;
    auto &entry = Slots()[slot];
    entry.window.reset();
    // Generations stay within 15 bits so the foreign bit is never set.
    entry.generation = static_cast<uint16_t>(entry.generation % 0x7FFF + 1);
    FreeSlots().push_back(slot);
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

std::vector<HWND> AllWindows()
{
    std::vector<HWND> all;
    for (auto &slot : Slots())
        if (slot.window)
            all.push_back(slot.window->handle);
    return all;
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

bool IsChildWindow(const Window &w)
{
    return (w.style & WS_CHILD) != 0;
}

} // namespace wce::window
