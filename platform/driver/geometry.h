/*
 * geometry.h - the `geometry` observation, shared by the Linux and the
 * Win32 driver: the dialog base units and where a dialog's controls are,
 * in pixels, found with the API alone so both platforms answer alike.
 */
#ifndef WCE_DRIVER_GEOMETRY_H
#define WCE_DRIVER_GEOMETRY_H

#include <windows.h>

#include <string>
#include <vector>

namespace wce::driver
{

// "units X Y": the base units of the dialog font (Tahoma at 8 points and
// the screen's LOGPIXELSY), measured as Windows measures them; "client W
// H": the dialog's client size; then one line per control in child order:
// "CLASS ID window L T R B client W H", the window rectangle relative to
// the dialog's client area.
std::vector<std::string> DescribeGeometry(HWND dialog);

} // namespace wce::driver

#endif
