/*
 * dialog_proc.cpp - DefDlgProcW: the dialog class's window procedure,
 * which calls the program's dialog procedure first and does the default
 * work for whatever that returned FALSE for.
 *
 * A dialog procedure returns TRUE when it handled a message; the result
 * of the message is then what it stored in DWLP_MSGRESULT, except for the
 * messages whose result is the return value itself (WM_CTLCOLOR*,
 * WM_INITDIALOG and the few others below).
 */
#include "dialog/dialog_create.h"
#include "dialog/dialog_state.h"
#include "window/system_class.h"

#include <cstring>

namespace wce::dialog
{
namespace
{

bool ReturnsValueDirectly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
    case 0x0037: // WM_QUERYDRAGICON
        return true;
    default:
        return false;
    }
}

LRESULT OnEraseBackground(HWND dialog, HDC dc)
{
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    return 1;
}

// The close box: the same as pressing Cancel, unless Cancel is disabled.
LRESULT OnClose(HWND dialog)
{
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel));
    return 0;
}

void SaveFocus(HWND dialog, DialogState &state)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus)) {
        state.focusSave = focus;
    }
}

void RestoreFocus(HWND dialog, DialogState &state)
{
    HWND target = state.focusSave;
    if (!target || !IsWindow(target) || !IsChild(dialog, target)) {
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    }
    if (target) {
        SetFocus(target);
        UpdateDefaultButton(dialog, target);
    }
}

LRESULT OnActivate(HWND dialog, DialogState &state, WPARAM activation)
{
    if (LOWORD(activation) == WA_INACTIVE) {
        SaveFocus(dialog, state);
    } else {
        RestoreFocus(dialog, state);
    }
    return 0;
}

LRESULT OnNextDlgCtl(HWND dialog, WPARAM which, LPARAM isHandle)
{
    HWND target;
    if (LOWORD(isHandle)) {
        target = reinterpret_cast<HWND>(which);
    } else {
        HWND focus = GetFocus();
        if (!IsChild(dialog, focus)) {
            focus = nullptr;
        }
        target = GetNextDlgTabItem(dialog, focus, which != 0);
    }
    SetDialogFocus(dialog, target);
    return 0;
}

LRESULT OnGetDefId(const DialogState &state)
{
    if (!state.defaultId) {
        return 0;
    }
    return MAKELRESULT(state.defaultId, DC_HASDEFID);
}

LRESULT OnSetDefId(HWND dialog, DialogState &state, WPARAM id)
{
    state.defaultId = static_cast<WORD>(id);
    UpdateDefaultButton(dialog, GetFocus());
    return TRUE;
}

// DWLP_MSGRESULT, written where the window keeps it: every message a
// dialog gets starts with it cleared.  Without the words (a class with too
// few, a window gone) SetWindowLongPtrW answers as it always did.
inline void ClearMessageResult(HWND dialog, const DialogState &state)
{
    if (state.messageResult) {
        const LONG_PTR zero = 0;
        std::memcpy(state.messageResult, &zero, sizeof(zero));
        return;
    }
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
}

// Read again after the dialog procedure ran, which may have destroyed the
// dialog.
[[gnu::noinline]] LRESULT MessageResult(HWND dialog)
{
    DialogState *state = FindDialog(dialog);
    if (state && state->messageResult) {
        LONG_PTR result = 0;
        std::memcpy(&result, state->messageResult, sizeof(result));
        return result;
    }
    return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
}

// Out of line: DialogMessage itself stays small.
[[gnu::noinline]] LRESULT DefaultDialogMessage(HWND dialog, DialogState &state, UINT message,
                                               WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBackground(dialog, reinterpret_cast<HDC>(wParam));
    // WM_CTLCOLOR* and WM_SYSCOMMAND get DefWindowProcW's answers: the
    // system colours, and SC_CLOSE sent on as WM_CLOSE.
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_CLOSE:
        return OnClose(dialog);
    case WM_ACTIVATE:
        return OnActivate(dialog, state, wParam);
    case WM_SETFOCUS:
        RestoreFocus(dialog, state);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam) {
            SaveFocus(dialog, state);
        }
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_NEXTDLGCTL:
        return OnNextDlgCtl(dialog, wParam, lParam);
    case DM_GETDEFID:
        return OnGetDefId(state);
    case DM_SETDEFID:
        return OnSetDefId(dialog, state, wParam);
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// Every message, the notifications too when the dialog has no procedure
// or no DWLP_MSGRESULT.
[[gnu::noinline]] LRESULT DialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState *state = FindDialog(dialog);
    if (!state) {
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
    ClearMessageResult(dialog, *state);
    INT_PTR handled = state->proc ? state->proc(dialog, message, wParam, lParam) : FALSE;
    if (message == WM_NCDESTROY) {
        DetachDialog(dialog);
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
    if (handled) {
        return ReturnsValueDirectly(message) ? handled : MessageResult(dialog);
    }
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        return 0;
    }
    state = FindDialog(dialog);
    if (!state) {
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
    return DefaultDialogMessage(dialog, *state, message, wParam, lParam);
}

} // namespace

LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(dialog, message, wParam, lParam);
}

void RegisterDialogClass()
{
    window::RegisterSystemClass(u"#32770", DialogClassProc, CS_DBLCLKS, DLGWINDOWEXTRA);
}

} // namespace wce::dialog

WINAPI_BEGIN

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    using namespace wce::dialog;
    // Most messages a dialog gets are its controls' notifications (a
    // list's or a field's every change), and there is no default work for
    // them, here or in DefWindowProcW: their way stays short.
    // (Only for the dialog last looked up: a look-up in the table would
    // cost this way more than the look-up itself.)
    if ((Msg == WM_COMMAND || Msg == WM_NOTIFY) && hDlg && hDlg == lastFound.dialog) {
        DialogState *state = lastFound.state;
        if (state->messageResult && state->proc) [[likely]] {
            ClearMessageResult(hDlg, *state);
            return state->proc(hDlg, Msg, wParam, lParam) ? MessageResult(hDlg) : 0;
        }
    }
    return DialogMessage(hDlg, Msg, wParam, lParam);
}

WINAPI_END
