/*
 * dc.h - device contexts as the window system opens them.  A window's DC
 * has its origin at the client area (or at the window's corner, for the
 * frame) and clips to the part of that area that is really visible: inside
 * every ancestor's client area, not under a top-level window higher in the
 * z-order, and not under children when the window has WS_CLIPCHILDREN or
 * under earlier siblings when it has WS_CLIPSIBLINGS.
 */
#ifndef WCE_GDI_DC_H
#define WCE_GDI_DC_H

#include <windows.h>

namespace wce::gdi
{

enum class DcArea { Client, Window };

// `limit` (in the DC's own coordinates) narrows the clipping further: the
// update rectangle of BeginPaint.
HDC OpenWindowDC(HWND hwnd, DcArea area, const RECT *limit);
bool CloseWindowDC(HDC hdc);
// The window a DC draws into, or null.
HWND WindowOfDC(HDC hdc);
// Re-computes the visible part of every open DC (windows moved or stacked).
void RefreshOpenDCs();

} // namespace wce::gdi

#endif
