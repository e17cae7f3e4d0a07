/*
 * commands.cpp - the buttons of the main dialog.  Every command works on
 * the texts of the two fields, not on the selected row, and every change
 * of the store is followed by a reload of the list.
 */
#include "ui/ferrowyn.h"

static const WCHAR szHostsFilePath[] = L"\\HOSTS";

/* The refusal is reported here, before the store sees the name. */
static BOOL CheckHostNameField(void)
{
    WCHAR szHostName[TEXT_CAPACITY];

    GetDlgItemText(hwndMainDlg, IDC_HOSTNAME, szHostName, TEXT_CAPACITY);
    if (IsProperHostName(szHostName))
        return TRUE;
    ShowErrorMessage(L"Please enter a proper host name!");
    return FALSE;
}

static BOOL CheckAddressField(void)
{
    WCHAR szAddress[TEXT_CAPACITY];
    BYTE bytes[4];

    GetDlgItemText(hwndMainDlg, IDC_ADDRESS, szAddress, TEXT_CAPACITY);
    if (ParseAddressText(szAddress, bytes))
        return TRUE;
    ShowErrorMessage(L"Please enter a proper IP address!");
    return FALSE;
}

/*
 * The host ends up only in the active set, in a key written anew that
 * holds nothing but "ipaddr".  Writing it anew means deleting the active
 * key first, and the write after that may fail; so the new entry is first
 * parked in the inactive set, the one other place a host can live.  From
 * then on the host exists in at least one set at every step, and its
 * parked copy is removed only once the fresh active entry is written.  A
 * write that fails leaves the host where it was (first write) or parked,
 * switched off but with its new address (second write), never lost.
 */
static void StoreHostAnew(void)
{
    if (!StoreHostInSet(HOST_SET_INACTIVE))
        return;
    RemoveHostFromSet(HOST_SET_ACTIVE);
    if (StoreHostInSet(HOST_SET_ACTIVE))
        RemoveHostFromSet(HOST_SET_INACTIVE);
}

static void OnAddHost(void)
{
    if (CheckAddressField() && CheckHostNameField())
        StoreHostAnew();
    RefreshHostList();
}

static void OnRemoveHost(void)
{
    if (CheckHostNameField()) {
        RemoveHostFromSet(HOST_SET_ACTIVE);
        RemoveHostFromSet(HOST_SET_INACTIVE);
    }
    RefreshHostList();
}

static void OnImportHosts(void)
{
    /* A file that did not open changed nothing: the list stays as it is. */
    if (ImportHostsFile(szHostsFilePath))
        RefreshHostList();
}

INT_PTR OnMainCommand(HWND hDlg, int commandId)
{
    switch (commandId) {
    case IDOK:
    case IDCANCEL:
        EndDialog(hDlg, commandId);
        break;
    case IDC_ABOUT:
        ShowAboutBox(hDlg);
        break;
    case IDC_ADD:
        OnAddHost();
        break;
    case IDC_REMOVE:
        OnRemoveHost();
        break;
    case IDC_IMPORT:
        OnImportHosts();
        break;
    }
    return FALSE;
}
