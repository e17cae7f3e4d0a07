/*
 * dialog_items.cpp - reaching a dialog's controls by their ids.  The
 * lookup itself, GetDlgItem, is the window tree's (window/tree.cpp): it
 * works for any parent window.
 */
#include "dialog/dialog_state.h"

#include <algorithm>

WINAPI_BEGIN

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    if (!lpString || cchMax <= 0) {
        return 0;
    }
    lpString[0] = u'\0';
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) {
        return 0;
    }
    // Whatever the control answers, the text ends inside the buffer.
    return static_cast<UINT>(GetWindowTextW(control, lpString, cchMax));
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) {
        return FALSE;
    }
    return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                   LPARAM lParam)
{
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
}

WINAPI_END
