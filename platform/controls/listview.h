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

// The parts of a list's vertical scroll bar in its client coordinates,
// for tools that click them as a user would; `shown` is false while every
// row fits.
struct ScrollBarParts {
    bool shown = false;
    RECT bar{}, up{}, pageUp{}, thumb{}, pageDown{}, down{};
};
bool GetScrollBarParts(HWND list, ScrollBarParts *parts);

} // namespace wce::listview

#endif
