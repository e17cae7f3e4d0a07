/*
 * dialog_keys.cpp - the keyboard interface of dialogs: IsDialogMessageW,
 * the tab and group order, mnemonics and the default push button.
 *
 * Keys a control does not claim through WM_GETDLGCODE mean:
 *   Tab, Shift+Tab   next / previous WS_TABSTOP control, wrapping around;
 *   arrows           next / previous control of the same group (a group
 *                    starts at a WS_GROUP control), skipping statics;
 *   Enter            the focused push button, else the default button
 *                    (DM_GETDEFID), else IDOK, as WM_COMMAND BN_CLICKED;
 *   Esc              WM_COMMAND IDCANCEL;
 *   Alt+letter, and the letter alone when the focused control does not
 *   take characters: the control whose text marks that letter with '&'.
 *   A static passes the focus to the next tab stop after it; a button is
 *   clicked.
 * The default push button look follows the focus: a focused push button
 * looks default, and the dialog's default button gets the look back
 * when the focus goes to a control that is not a push button.
 *
 * A button's mnemonic gives it the focus and clicks it, as a click would.
 * Arrow keys pass over statics, which cannot show a focus.
 *
 * Not done: radio button groups, WS_EX_CONTROLPARENT, DLGC_WANTMESSAGE
 * controls other than by passing everything to them, beeps for keys that
 * match nothing.
 */
#include "dialog/dialog_create.h"
#include "dialog/dialog_state.h"
#include "gdi/mnemonic.h"

#include <string>

namespace wce::dialog
{
namespace
{

enum class Direction { Forward, Backward };

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

bool CanTakeFocus(HWND control)
{
    DWORD style = StyleOf(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsPushButton(UINT code)
{
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

std::u16string TextOf(HWND window)
{
    char16_t buffer[256];
    int count = GetWindowTextW(window, buffer, 256);
    return std::u16string(buffer, count > 0 ? static_cast<size_t>(count) : 0);
}

void SendCommand(HWND dialog, int id, HWND control)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void PressEnter(HWND dialog)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus) && IsPushButton(DialogCode(focus))) {
        SendCommand(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defId) == DC_HASDEFID) {
        HWND button = GetDlgItem(dialog, LOWORD(defId));
        if (!button || IsWindowEnabled(button)) {
            SendCommand(dialog, LOWORD(defId), button);
        }
        return;
    }
    SendCommand(dialog, IDOK, GetDlgItem(dialog, IDOK));
}

void PressEscape(HWND dialog)
{
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    SendCommand(dialog, IDCANCEL, cancel);
}

void MoveInGroup(HWND dialog, Direction direction)
{
    HWND focus = GetFocus();
    if (!focus || !IsChild(dialog, focus)) {
        return;
    }
    BOOL previous = direction == Direction::Backward;
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    while (next && next != focus && (DialogCode(next) & DLGC_STATIC)) {
        next = GetNextDlgGroupItem(dialog, next, previous);
    }
    if (next && next != focus) {
        SetDialogFocus(dialog, next);
    }
}

// The tab stop that a static's mnemonic leads to: the next one after it.
HWND TabStopAfter(HWND control)
{
    for (HWND next = GetWindow(control, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if ((StyleOf(next) & WS_TABSTOP) && CanTakeFocus(next)) {
            return next;
        }
    }
    return nullptr;
}

// Finds the control marked with `typed`, starting after the focus so that
// repeated presses cycle through controls sharing a letter.
bool HandleMnemonic(HWND dialog, char16_t typed)
{
    auto children = ChildWindows(dialog);
    size_t count = children.size();
    size_t start = 0;
    HWND focus = GetFocus();
    for (size_t i = 0; i < count; ++i) {
        if (children[i] == focus) {
            start = i + 1;
        }
    }
    for (size_t n = 0; n < count; ++n) {
        HWND control = children[(start + n) % count];
        if (!CanTakeFocus(control)) {
            continue;
        }
        UINT code = DialogCode(control);
        if (!(code & (DLGC_STATIC | DLGC_BUTTON))) {
            continue;
        }
        if ((code & DLGC_STATIC) && (StyleOf(control) & SS_NOPREFIX)) {
            continue;
        }
        if (!gdi::MnemonicMatches(gdi::MnemonicOf(TextOf(control)), typed)) {
            continue;
        }
        if (code & DLGC_STATIC) {
            SetDialogFocus(dialog, TabStopAfter(control));
        } else {
            // As its click would: the button takes the focus, then is clicked.
            SetDialogFocus(dialog, control);
            SendMessageW(control, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

bool HandleKeyDown(HWND dialog, const MSG &msg, UINT code)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
    case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) {
            return false;
        }
        SendMessageW(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) {
            return false;
        }
        MoveInGroup(dialog, msg.wParam == VK_LEFT || msg.wParam == VK_UP ? Direction::Backward
                                                                         : Direction::Forward);
        return true;
    case VK_RETURN:
        if (code & DLGC_WANTALLKEYS) {
            return false;
        }
        PressEnter(dialog);
        return true;
    case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS) {
            return false;
        }
        PressEscape(dialog);
        return true;
    default:
        return false;
    }
}

// What IsDialogMessageW does itself; false lets the message be dispatched.
bool HandleDialogKey(HWND dialog, const MSG &msg)
{
    // Only keys and characters concern the dialog manager: nothing else
    // needs the control asked what it wants.
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR && msg.message != WM_SYSCHAR) {
        return false;
    }
    HWND focus = GetFocus();
    HWND target = focus && IsChild(dialog, focus) ? focus : msg.hwnd;
    UINT code = target == dialog ? 0 : DialogCode(target, &msg);
    if (code & DLGC_WANTMESSAGE) {
        return false;
    }
    switch (msg.message) {
    case WM_KEYDOWN:
        return HandleKeyDown(dialog, msg, code);
    case WM_CHAR:
        if (code & DLGC_WANTCHARS) {
            return false;
        }
        return msg.wParam > u' ' && HandleMnemonic(dialog, static_cast<char16_t>(msg.wParam));
    case WM_SYSCHAR:
        return HandleMnemonic(dialog, static_cast<char16_t>(msg.wParam));
    default:
        return false;
    }
}

// Keeps the default look and the remembered focus in step with focus
// changes made by clicks and by the dialog procedure.
void FollowFocus(HWND dialog, HWND before)
{
    HWND focus = GetFocus();
    if (focus == before || !IsWindow(dialog) || !IsChild(dialog, focus)) {
        return;
    }
    UpdateDefaultButton(dialog, focus);
    if (DialogState *state = FindDialog(dialog)) {
        state->focusSave = focus;
    }
}

HWND Step(const std::vector<HWND> &children, size_t index, Direction direction)
{
    size_t count = children.size();
    return children[direction == Direction::Forward ? (index + 1) % count
                                                    : (index + count - 1) % count];
}

} // namespace

void SetDialogFocus(HWND dialog, HWND control)
{
    if (!control) {
        return;
    }
    SetFocus(control);
    if (DialogCode(control) & DLGC_HASSETSEL) {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
    UpdateDefaultButton(dialog, control);
    if (DialogState *state = FindDialog(dialog)) {
        state->focusSave = control;
    }
}

void UpdateDefaultButton(HWND dialog, HWND focus)
{
    HWND target = nullptr;
    if (focus && GetParent(focus) == dialog && IsPushButton(DialogCode(focus))) {
        target = focus;
    } else if (LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
               HIWORD(defId) == DC_HASDEFID) {
        target = GetDlgItem(dialog, LOWORD(defId));
    }
    for (HWND child : ChildWindows(dialog)) {
        if (child != target && (DialogCode(child) & DLGC_DEFPUSHBUTTON)) {
            SendMessageW(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
    }
    if (target && (DialogCode(target) & DLGC_UNDEFPUSHBUTTON)) {
        SendMessageW(target, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

} // namespace wce::dialog

WINAPI_BEGIN

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    using namespace wce::dialog;
    if (!hDlg || !lpMsg || !FindDialog(hDlg)) {
        return FALSE;
    }
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) {
        return FALSE;
    }
    HWND before = GetFocus();
    if (!HandleDialogKey(hDlg, *lpMsg)) {
        TranslateMessage(lpMsg);
        DispatchMessageW(lpMsg);
    }
    FollowFocus(hDlg, before);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    using namespace wce::dialog;
    auto children = ChildWindows(hDlg);
    if (children.empty()) {
        return nullptr;
    }
    Direction direction = bPrevious ? Direction::Backward : Direction::Forward;
    size_t count = children.size();
    // Without a control to start from, begin just outside either end.
    size_t index = bPrevious ? 0 : count - 1;
    for (size_t i = 0; hCtl && i < count; ++i) {
        if (children[i] == hCtl) {
            index = i;
        }
    }
    for (size_t n = 0; n < count; ++n) {
        HWND candidate = Step(children, index, direction);
        if ((StyleOf(candidate) & WS_TABSTOP) && CanTakeFocus(candidate)) {
            return candidate;
        }
        index = direction == Direction::Forward ? (index + 1) % count : (index + count - 1) % count;
    }
    return hCtl;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    using namespace wce::dialog;
    auto children = ChildWindows(hDlg);
    size_t count = children.size();
    size_t index = count;
    for (size_t i = 0; i < count; ++i) {
        if (children[i] == hCtl) {
            index = i;
        }
    }
    if (index == count) {
        return count ? children[0] : nullptr;
    }
    size_t first = index;
    while (first > 0 && !(StyleOf(children[first]) & WS_GROUP)) {
        --first;
    }
    size_t end = index + 1;
    while (end < count && !(StyleOf(children[end]) & WS_GROUP)) {
        ++end;
    }
    std::vector<HWND> group(children.begin() + static_cast<long>(first),
                            children.begin() + static_cast<long>(end));
    size_t position = index - first;
    Direction direction = bPrevious ? Direction::Backward : Direction::Forward;
    for (size_t n = 1; n < group.size(); ++n) {
        position = direction == Direction::Forward ? (position + 1) % group.size()
                                                   : (position + group.size() - 1) % group.size();
        if (CanTakeFocus(group[position])) {
            return group[position];
        }
    }
    return hCtl;
}

WINAPI_END
