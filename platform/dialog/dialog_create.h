/*
 * dialog_create.h - making a dialog window and its controls from a
 * template, as CreateDialogIndirectParamW and DialogBoxIndirectParamW do.
 */
#ifndef WCE_DIALOG_DIALOG_CREATE_H
#define WCE_DIALOG_DIALOG_CREATE_H

#include "dialog/dialog_state.h"

namespace wce::dialog
{

// The dialog class "#32770", whose procedure is DefDlgProc; start-up
// registers it with the other system classes.
void RegisterDialogClass();

// Creates the dialog, sends WM_INITDIALOG and sets the focus; NULL when
// the template is malformed or a control cannot be created.  A modal
// dialog disables `owner` before its controls are made.
HWND CreateDialogFromTemplate(HINSTANCE instance, const void *dialogTemplate, HWND owner,
                              DLGPROC proc, LPARAM param, DialogMode mode);

// Gives a control the focus as the dialog manager does: an edit gets its
// whole text selected, and the default push button look follows.
void SetDialogFocus(HWND dialog, HWND control);
// Moves the default look to the focused push button, or back to the
// dialog's default button when the focus is elsewhere.
void UpdateDefaultButton(HWND dialog, HWND focus);

} // namespace wce::dialog

#endif
