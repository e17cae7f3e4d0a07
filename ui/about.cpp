/* about.cpp - the About box, modal over the main dialog. */
#include "ui/ferrowyn.h"

// Closes the About box on OK or Cancel, with the button's id as its result. ShowAboutBox opens the
// dialog, and AboutDlgProc passes commands on to OnAboutCommand.
static INT_PTR OnAboutCommand(HWND hDlg, int commandId)
{
    if (commandId == IDOK || commandId == IDCANCEL)
        EndDialog(hDlg, commandId);
    return FALSE;
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        return OnAboutCommand(hDlg, LOWORD(wParam));
    }
    return FALSE;
}

void ShowAboutBox(HWND hwndOwner)
{
    RunDialogResource(IDD_ABOUT, hwndOwner, AboutDlgProc);
}
