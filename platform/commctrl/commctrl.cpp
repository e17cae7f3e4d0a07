/*
 * The common controls library: InitCommonControlsEx and
 * InitCommonControls register the control classes a program asks for.
 * Until then the classes do not exist, so a dialog that names one fails to
 * be created, as on Windows. Of the classes only the list view is here;
 * asking for the others is not an error, they stay unregistered.
 */
#include "controls/listview.h"

#include <commctrl.h>

WINAPI_BEGIN

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce)
{
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    if ((picce->dwICC & ICC_LISTVIEW_CLASSES) && !wce::listview::RegisterListViewClass())
        return FALSE;
    return TRUE;
}

void WINAPI InitCommonControls(void)
{
    wce::listview::RegisterListViewClass();
}

WINAPI_END
