/*
 * gdi_diag.h - what tests may ask GDI about the program's drawing.
 */
#ifndef WCE_GDI_GDI_DIAG_H
#define WCE_GDI_GDI_DIAG_H

#include <windows.h>

#include <cstddef>

namespace wce::gdi
{

// Fonts, brushes and pens made by CreateFontIndirect, CreateSolidBrush and
// CreatePen that have not been deleted.  Stock objects and system colour
// brushes do not count.
size_t LiveObjectCount();

// The font that was selected into a DC of `window` when text was last drawn
// into its client area; false if it never drew text.
bool LastTextFont(HWND window, LOGFONTW *out);

} // namespace wce::gdi

#endif
