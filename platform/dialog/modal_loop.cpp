/*
 * modal_loop.cpp - DialogBoxIndirectParamW and EndDialog.
 *
 * A modal dialog disables its owner, runs its own message loop (each
 * message offered to IsDialogMessageW first) until EndDialog, then
 * enables and activates the owner again before it destroys the dialog,
 * so the focus returns to where it was in the owner.  A WM_QUIT that
 * arrives meanwhile ends the loop and is posted again for the loop
 * outside.
 *
 * Not done: WM_ENTERIDLE, DS_NOIDLEMSG, system-modal dialogs.
 */
#include "dialog/dialog_create.h"
#include "dialog/dialog_state.h"
#include "device/trace.h"

namespace wce::dialog
{
namespace
{

void EnableOwner(DialogState &state)
{
    if (state.disabledOwner) {
        EnableWindow(state.disabledOwner, TRUE);
        state.disabledOwner = nullptr;
    }
}

bool Running(HWND dialog)
{
    DialogState *state = FindDialog(dialog);
    return state && !state->ended;
}

void RunLoop(HWND dialog)
{
    while (Running(dialog)) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void GiveBackToOwner(HWND owner)
{
    if (!owner || !IsWindow(owner)) {
        return;
    }
    SetActiveWindow(owner);
    if (DialogState *ownerDialog = FindDialog(owner)) {
        HWND focus = GetFocus();
        if (!focus || !IsChild(owner, focus)) {
            HWND saved = ownerDialog->focusSave;
            SetFocus(saved && IsWindow(saved) ? saved : owner);
        }
    }
}

} // namespace
} // namespace wce::dialog

WINAPI_BEGIN

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    using namespace wce::dialog;
    HWND owner = TopLevelOf(hWndParent);
    HWND dialog = CreateDialogFromTemplate(hInstance, hDialogTemplate, owner, lpDialogFunc,
                                           dwInitParam, DialogMode::Modal);
    if (!dialog) {
        return -1;
    }
    WCE_TRACE(Dialog, "DialogBox %p: modal under %p", static_cast<void *>(dialog),
              static_cast<void *>(owner));
    if (Running(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetActiveWindow(dialog);
        UpdateWindow(dialog);
        RunLoop(dialog);
    }
    INT_PTR result = 0;
    if (DialogState *state = FindDialog(dialog)) {
        result = state->result;
        EnableOwner(*state);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    GiveBackToOwner(owner);
    WCE_TRACE(Dialog, "DialogBox %p = %lld", static_cast<void *>(dialog),
              static_cast<long long>(result));
    return result;
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    using namespace wce::dialog;
    DialogState *state = FindDialog(hDlg);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WCE_TRACE(Dialog, "EndDialog %p %lld", static_cast<void *>(hDlg),
              static_cast<long long>(nResult));
    state->result = nResult;
    state->ended = true;
    if (state->mode == DialogMode::Modal) {
        EnableOwner(*state);
        ShowWindow(hDlg, SW_HIDE);
        // Wakes the modal loop should it be waiting for input.
        PostMessageW(hDlg, WM_NULL, 0, 0);
    }
    return TRUE;
}

WINAPI_END
