/*
 * main_dialog.cpp - the main dialog: set-up, the reaction to list changes
 * (a touched row fills the fields, a toggled check box moves the host
 * between the sets), the look of the two field labels, and clean-up.
 */
#include "ui/ferrowyn.h"

HWND hwndHostList; /* the list control IDC_HOSTLIST */
HFONT hLabelFont;  /* font of the two labels, made when they first paint */

void ShowErrorMessage(LPCWSTR text)
{
    MessageBox(hwndMainDlg, text, szTitle, MB_OK | MB_ICONERROR);
}

static void InsertHostListColumn(int subItem, LPCWSTR heading, int width)
{
    LVCOLUMN lvc;

    memset(&lvc, 0, sizeof(lvc));
    lvc.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = LVCFMT_LEFT;
    lvc.cx = width;
    lvc.pszText = (LPWSTR)heading;
    lvc.iSubItem = subItem;
    SendMessage(hwndHostList, LVM_INSERTCOLUMN, (WPARAM)subItem, (LPARAM)&lvc);
}

static INT_PTR OnInitMainDialog(HWND hDlg)
{
    RECT rc;
    int columnWidth;

    hwndMainDlg = hDlg;
    hwndHostList = GetDlgItem(hDlg, IDC_HOSTLIST);
    SendMessage(hwndHostList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);

    GetClientRect(hwndHostList, &rc);
    columnWidth = (int)(rc.right - rc.left - 20) / 2;
    InsertHostListColumn(0, L"Host Name", columnWidth);
    InsertHostListColumn(1, L"Address", columnWidth);

    /* Nothing is remembered yet: the first row is selected if there is one. */
    FillHostList(1, HOST_SET_ACTIVE, 1);
    FillHostList(0, HOST_SET_INACTIVE, 0);
    TrackListSelection(0);
    return TRUE;
}

static void CopyRowTextToField(int row, int subItem, int fieldId)
{
    WCHAR szText[TEXT_CAPACITY];
    LVITEM lvi;

    memset(&lvi, 0, sizeof(lvi));
    szText[0] = 0;
    lvi.iSubItem = subItem;
    lvi.pszText = szText;
    lvi.cchTextMax = TEXT_CAPACITY;
    SendMessage(hwndHostList, LVM_GETITEMTEXT, (WPARAM)row, (LPARAM)&lvi);
    SetDlgItemText(hwndMainDlg, fieldId, szText);
}

/*
 * Moves the host of the fields into `newSet` as an entry written anew that
 * holds only "ipaddr" (a copy already there under that name goes first),
 * and out of `oldSet` only once that write succeeded, so a failure never
 * loses the host.  When it cannot leave the old set, the new copy is taken
 * out again and the host stays where it was; should that fail too, it is
 * in both sets.  Returns the set the host's row is to show: the one it is
 * in, or the active one, which the TCP/IP stack reads, when it is in both.
 *
 * A host that had a copy in each set before (an import can make one) has
 * lost the copy in the new set when the move fails after removing it: the
 * row of that copy shows it until the next reload.
 */
static int MoveHostBetweenSets(int newSet, int oldSet)
{
    if (!RemoveHostFromSet(newSet) || !StoreHostInSet(newSet))
        return oldSet;
    if (RemoveHostFromSet(oldSet))
        return newSet;
    if (RemoveHostFromSet(newSet))
        return oldSet;
    return HOST_SET_ACTIVE;
}

/*
 * The user toggled a check box.  The list is not reloaded after a tick, so
 * a move that did not go through sets the row back to the set the host is
 * in, as a fill does, without taking that for another toggle.
 */
static void MoveToggledHost(int row)
{
    UINT stateImage =
        (UINT)SendMessage(hwndHostList, LVM_GETITEMSTATE, (WPARAM)row, LVIS_STATEIMAGEMASK) >> 12;
    int newSet = stateImage == 1 ? HOST_SET_INACTIVE : HOST_SET_ACTIVE;
    int oldSet = newSet == HOST_SET_ACTIVE ? HOST_SET_INACTIVE : HOST_SET_ACTIVE;
    int hostSet = MoveHostBetweenSets(newSet, oldSet);

    if (hostSet != newSet)
        ShowRowInSet(row, hostSet);
    SetRowState(row, LVIS_SELECTED, LVIS_SELECTED);
}

static INT_PTR OnHostListNotify(const NMHDR *pnmh)
{
    const NMLISTVIEW *pnmlv = (const NMLISTVIEW *)pnmh;

    if (pnmh->idFrom != IDC_HOSTLIST || pnmh->code != LVN_ITEMCHANGED || pnmlv->iItem == -1)
        return FALSE;

    /* Every touched row becomes the host the commands work on. */
    CopyRowTextToField(pnmlv->iItem, 0, IDC_HOSTNAME);
    CopyRowTextToField(pnmlv->iItem, 1, IDC_ADDRESS);

    if (fillingList)
        return FALSE;
    if (((pnmlv->uNewState ^ pnmlv->uOldState) & LVIS_STATEIMAGEMASK) == 0)
        return FALSE;

    MoveToggledHost(pnmlv->iItem);
    return FALSE;
}

static HFONT MakeLabelFont(HDC hdc)
{
    LOGFONT lf;
    float height;

    GetObject(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
    /* 8.25 points, rounded to single precision before it is cut to pixels. */
    height = (float)(GetDeviceCaps(hdc, LOGPIXELSY) * 8.25 / 72);
    lf.lfHeight = -(LONG)height;
    lf.lfWeight = FW_NORMAL;
    wcscpy(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirect(&lf);
}

static INT_PTR OnCtlColorStatic(HWND hDlg, HDC hdc, HWND hwndStatic)
{
    if (hwndStatic != GetDlgItem(hDlg, IDC_LABEL_HOSTNAME) &&
        hwndStatic != GetDlgItem(hDlg, IDC_LABEL_ADDRESS))
        return FALSE;

    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    if (!hLabelFont)
        hLabelFont = MakeLabelFont(hdc);
    SelectObject(hdc, hLabelFont);
    return (INT_PTR)GetSysColorBrush(COLOR_WINDOW);
}

static INT_PTR OnMainDestroy(void)
{
    if (hLabelFont) {
        DeleteObject(hLabelFont);
        hLabelFont = NULL;
    }
    return FALSE;
}

INT_PTR CALLBACK MainDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitMainDialog(hDlg);
    case WM_NOTIFY:
        return OnHostListNotify((const NMHDR *)lParam);
    case WM_COMMAND:
        return OnMainCommand(hDlg, LOWORD(wParam));
    case WM_CTLCOLORSTATIC:
        return OnCtlColorStatic(hDlg, (HDC)wParam, (HWND)lParam);
    case WM_DESTROY:
        return OnMainDestroy();
    }
    return FALSE;
}
