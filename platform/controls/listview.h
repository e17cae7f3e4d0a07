/*
 * The list view control "SysListView32", as the common controls library
 * registers it (platform/commctrl/ calls RegisterListViewClass).
 */
#ifndef WCE_CONTROLS_LISTVIEW_H
#define WCE_CONTROLS_LISTVIEW_H

#include <windows.h>

namespace wce::listview
{

// Registers the window class WC_LISTVIEW; true also when it already is.
bool RegisterListViewClass();

} // namespace wce::listview

#endif
