/*
 * dc.h - device contexts as the window system opens them.  A window's DC
 * has its origin at the client area (or at the window's corner, for the
 * frame) and clips to the part of that area that is really visible.  What
 * is visible is the window system's knowledge, not GDI's: it says where a
 * window is through the WindowPlacer it hands in whenever it opens a DC
 * or has moved windows.
 */
#ifndef WCE_GDI_DC_H
#define WCE_GDI_DC_H

#include <windows.h>

#include <vector>

namespace wce::gdi
{

enum class DcArea { Client, Window };

// Where a window's DC draws, in screen pixels: the pixel of its (0, 0), the
// area it may touch, the parts of that area other windows cover, and the
// client area of its top-level window (how far a character display may
// let its text run on) and that window.  A window that is not shown has an
// empty area.
struct WindowPlace {
    POINT origin{0, 0};
    RECT area{0, 0, 0, 0};
    std::vector<RECT> covered;
    RECT bounds{0, 0, 0, 0};
    HWND top = nullptr;
};
using WindowPlacer = void (*)(HWND hwnd, DcArea area, WindowPlace *place);

// `limit` (in the DC's own coordinates) narrows the clipping further: the
// update rectangle of BeginPaint.  A null `hwnd` opens a DC of the whole
// screen.
HDC OpenWindowDC(HWND hwnd, DcArea area, const RECT *limit, WindowPlacer placer);
bool CloseWindowDC(HDC hdc);
// Re-computes the visible part of every open DC (windows moved or stacked).
void RefreshOpenDCs(WindowPlacer placer);

} // namespace wce::gdi

#endif
