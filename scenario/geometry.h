/*
 * geometry.h - the `geometry` observation, shared by the Linux and the
 * Win32 driver: the dialog base units, where a dialog sits, where its
 * controls and the rows of its list are, in pixels, found with the API
 * alone so both platforms answer alike.
 */
#ifndef WCE_SCENARIO_GEOMETRY_H
#define WCE_SCENARIO_GEOMETRY_H

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wce::driver
{

// The rows of a list view, read the way the driver can reach the list:
// from inside the program's process, or from another one.
class ListRows
{
  public:
    virtual ~ListRows() = default;
    virtual int RowCount() const = 0;
    // LVM_GETITEMRECT with PART (LVIR_BOUNDS, LVIR_LABEL), in the list's
    // client coordinates.
    virtual std::optional<RECT> RowRect(int row, int part) const = 0;
    // LVM_HITTEST: the flags at POINT of the list's client area.
    virtual std::optional<UINT> HitTest(POINT point) const = 0;
};

using ListRowsOf = std::function<std::unique_ptr<ListRows>(HWND list)>;

// The middle of the row's check box: where the list's own hit test says
// LVHT_ONITEMSTATEICON along the middle line of the row.
std::optional<POINT> CheckBoxPoint(const ListRows &rows, int row);

// "units X Y": the base units of the dialog font (Tahoma at 8 points and
// the screen's LOGPIXELSY), measured as Windows measures them; "client W
// H": the dialog's client size; "frame W H client X Y": the size of the
// dialog's window and where its client area starts inside it; "owner DX
// DY" when its owner is a visible window: where the dialog's window lies
// from the owner's top left corner; then one line per control in child
// order: "CLASS ID window L T R B client W H", the window rectangle
// relative to the dialog's client area, and after a list view one line
// per row it shows whole, "row N bounds L T R B label L T R B check X Y"
// (the row, its first column's text and the middle of its check box),
// relative to the dialog's client area too.
std::vector<std::string> DescribeGeometry(HWND dialog, const ListRowsOf &rowsOf);

} // namespace wce::driver

#endif
