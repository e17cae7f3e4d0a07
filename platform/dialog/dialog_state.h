/*
 * dialog_state.h - what the dialog manager keeps for each dialog window:
 * its procedure, font and base units, default button, remembered focus
 * and, while it runs modally, its result and the owner it disabled.
 *
 * The state lives from the end of the dialog window's creation to its
 * WM_NCDESTROY; before that DefDlgProcW behaves as DefWindowProcW.
 */
#ifndef WCE_DIALOG_DIALOG_STATE_H
#define WCE_DIALOG_DIALOG_STATE_H

#include <windows.h>

#include <memory>
#include <vector>

namespace wce::dialog
{

enum class DialogMode { Modeless, Modal };

// Pixels of one average character and of one line of the dialog's font.
struct BaseUnits {
    int x = 1;
    int y = 1;
};

struct DialogState {
    DLGPROC proc = nullptr;
    DialogMode mode = DialogMode::Modeless;
    HFONT font = nullptr;
    bool ownsFont = false;
    BaseUnits units;
    WORD defaultId = 0;
    HWND focusSave = nullptr;
    HWND disabledOwner = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    // DWLP_MSGRESULT in the dialog window's words, which DefDlgProcW clears
    // on every message; null when the class has no room for it, and from
    // the moment the window's handle goes stale.
    void *messageResult = nullptr;
};

// The dialog last looked up: nearly every message a dialog gets is for the
// same one, and DefDlgProcW looks its state up twice.
struct LastFound {
    HWND dialog = nullptr;
    DialogState *state = nullptr;
};
inline constinit LastFound lastFound;

DialogState *FindDialogInTable(HWND dialog);
inline DialogState *FindDialog(HWND dialog)
{
    if (dialog && dialog == lastFound.dialog)
        return lastFound.state;
    return FindDialogInTable(dialog);
}
DialogState &AttachDialog(HWND dialog, std::unique_ptr<DialogState> state);
// A dialog's window went away without its WM_NCDESTROY reaching
// DefDlgProcW: its words are no longer there (window::AtWindowFreed).
void ForgetWindowWords(HWND dialog);
// Releases what the state owns (the template's font) and forgets it.
void DetachDialog(HWND dialog);

// The direct children of a window in z-order: the dialog's tab order.
std::vector<HWND> ChildWindows(HWND parent);
// The window itself, or its nearest ancestor that is not a child window.
HWND TopLevelOf(HWND window);
UINT DialogCode(HWND control, const MSG *msg = nullptr);

} // namespace wce::dialog

#endif
