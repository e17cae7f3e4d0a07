/*
 * host_list.cpp - the host list, rebuilt from both host sets after every
 * change, and the two store operations that take their host from the
 * fields.
 */
#include "ui/ferrowyn.h"

int savedSelection; /* remembered row position, -1 for none */
int fillingList;    /* 1 while FillHostList runs */

static void SetRowStateImage(int row, int stateImage)
{
    LVITEM lvi;

    memset(&lvi, 0, sizeof(lvi));
    lvi.state = INDEXTOSTATEIMAGEMASK(stateImage);
    lvi.stateMask = LVIS_STATEIMAGEMASK;
    SendMessage(hwndHostList, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&lvi);
}

static void AddHostRow(DWORD index, LPCWSTR hostName, LPCWSTR addressText, LPARAM ticked)
{
    LVITEM lvi;
    int row;

    memset(&lvi, 0, sizeof(lvi));
    /*
     * The row goes to the host's enumeration index, not to the end: the
     * second (inactive) pass thereby lands above the active rows.
     */
    lvi.mask = LVIF_TEXT;
    lvi.iItem = (int)index;
    lvi.iSubItem = 0;
    lvi.pszText = (LPWSTR)hostName;
    row = (int)SendMessage(hwndHostList, LVM_INSERTITEM, 0, (LPARAM)&lvi);
    if (row == -1)
        return;

    lvi.mask = LVIF_TEXT;
    lvi.iItem = row;
    lvi.iSubItem = 1;
    lvi.pszText = (LPWSTR)addressText;
    SendMessage(hwndHostList, LVM_SETITEM, 0, (LPARAM)&lvi);

    SetRowStateImage(row, ticked ? 2 : 1);
}

/*
 * A list that draws each row as it arrives takes minutes for a large host
 * table, so its drawing is held off while the rows go in and done once
 * after; every row, state and notification stays as it is.
 */
void FillHostList(int clearFirst, int setSelector, int ticked)
{
    fillingList = 1;
    SendMessage(hwndHostList, WM_SETREDRAW, FALSE, 0);
    if (clearFirst)
        SendMessage(hwndHostList, LVM_DELETEALLITEMS, 0, 0);
    EnumerateHostSet(HostSetKeyName(setSelector), AddHostRow, (LPARAM)ticked);
    SendMessage(hwndHostList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwndHostList, NULL, TRUE);
    fillingList = 0;
}

/*
 * Shows the row's host in the set it is in, guarded like a fill: the
 * program must not take its own change of the tick for the user's.
 */
void ShowRowInSet(int row, int setSelector)
{
    fillingList = 1;
    SetRowStateImage(row, setSelector == HOST_SET_ACTIVE ? 2 : 1);
    fillingList = 0;
}

void SetRowState(int row, UINT state, UINT stateMask)
{
    LVITEM lvi;

    memset(&lvi, 0, sizeof(lvi));
    lvi.mask = LVIF_STATE;
    lvi.iItem = row;
    lvi.iSubItem = 0;
    lvi.state = state;
    lvi.stateMask = stateMask;
    SendMessage(hwndHostList, LVM_SETITEM, 0, (LPARAM)&lvi);
}

/* The selection follows the row position, not the host standing there. */
void TrackListSelection(int save)
{
    int rowCount;

    if (save) {
        savedSelection = (int)SendMessage(hwndHostList, LVM_GETNEXTITEM, (WPARAM)-1,
                                          MAKELPARAM(LVNI_SELECTED, 0));
        return;
    }

    rowCount = (int)SendMessage(hwndHostList, LVM_GETITEMCOUNT, 0, 0);
    if (savedSelection >= rowCount)
        savedSelection = rowCount - 1;

    SetRowState(savedSelection, LVIS_SELECTED, LVIS_SELECTED);
}

void RefreshHostList(void)
{
    TrackListSelection(1);
    FillHostList(1, HOST_SET_ACTIVE, 1);
    FillHostList(0, HOST_SET_INACTIVE, 0);
    TrackListSelection(0);
}

int RemoveHostFromSet(int setSelector)
{
    WCHAR szHostName[TEXT_CAPACITY];

    GetDlgItemText(hwndMainDlg, IDC_HOSTNAME, szHostName, TEXT_CAPACITY);
    return DeleteHostEntry(HostSetKeyName(setSelector), szHostName);
}

int StoreHostInSet(int setSelector)
{
    WCHAR szHostName[TEXT_CAPACITY];
    WCHAR szAddress[TEXT_CAPACITY];

    GetDlgItemText(hwndMainDlg, IDC_HOSTNAME, szHostName, TEXT_CAPACITY);
    GetDlgItemText(hwndMainDlg, IDC_ADDRESS, szAddress, TEXT_CAPACITY);
    return WriteHostEntry(HostSetKeyName(setSelector), szHostName, szAddress);
}
