/*
 * dialog_state.cpp - the dialog manager's record of each dialog window.
 */
#include "dialog/dialog_state.h"
#include "window/system_class.h"

#include <unordered_map>

namespace wce::dialog
{
namespace
{

// The table owns the records; a rehash moves only the unique_ptrs, so raw DialogState pointers
// such as the one in lastFound stay good until the entry is replaced or erased.
std::unordered_map<HWND, std::unique_ptr<DialogState>> &Dialogs()
{
    static std::unordered_map<HWND, std::unique_ptr<DialogState>> dialogs;
    return dialogs;
}

} // namespace

DialogState *FindDialogInTable(HWND dialog)
{
    auto &dialogs = Dialogs();
    auto it = dialogs.find(dialog);
    if (it == dialogs.end()) {
        return nullptr;
    }
    lastFound = LastFound{dialog, it->second.get()};
    return lastFound.state;
}

DialogState &AttachDialog(HWND dialog, std::unique_ptr<DialogState> state)
{
    // Cleared first, since filling the slot destroys any record this window already had.
    lastFound = LastFound{};
    auto &slot = Dialogs()[dialog];
    slot = std::move(state);
    slot->messageResult = window::WindowWordsAt(dialog, DWLP_MSGRESULT, sizeof(LONG_PTR));
    window::AtWindowFreed(ForgetWindowWords);
    return *slot;
}

// Drops only the pointer into the window's words; the record stays, and dialog_proc.cpp then falls
// back to the window long calls.
void ForgetWindowWords(HWND dialog)
{
    auto &dialogs = Dialogs();
    if (auto it = dialogs.find(dialog); it != dialogs.end()) {
        it->second->messageResult = nullptr;
    }
}

void DetachDialog(HWND dialog)
{
    // Must precede the erase, or DefDlgProcW's short path could follow a pointer to a freed
    // record.
    lastFound = LastFound{};
    auto &dialogs = Dialogs();
    auto it = dialogs.find(dialog);
    if (it == dialogs.end()) {
        return;
    }
    if (it->second->ownsFont && it->second->font) {
        DeleteObject(it->second->font);
    }
    dialogs.erase(it);
}

// A snapshot of direct children, so callers can send messages while iterating.
std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// Stops at the first window without WS_CHILD, so an owned popup yields itself, not its owner.
HWND TopLevelOf(HWND window)
{
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(window);
        if (!parent) {
            break;
        }
        window = parent;
    }
    return window;
}

// Without a message, wParam and lParam are both zero; a null control claims no keys.
UINT DialogCode(HWND control, const MSG *msg)
{
    if (!control) {
        return 0;
    }
    WPARAM key = msg ? msg->wParam : 0;
    return static_cast<UINT>(
        SendMessageW(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg)));
}

} // namespace wce::dialog
