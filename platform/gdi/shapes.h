/*
 * shapes.h - drawing the layer's controls need beyond the API: the scroll
 * bar a list view draws inside its client area.
 */
#ifndef WCE_GDI_SHAPES_H
#define WCE_GDI_SHAPES_H

#include <windows.h>

namespace wce::gdi
{

// A vertical scroll bar over `bar` (DC coordinates): an arrow button
// `arrow` pixels high at each end (none for 0) and the thumb.
void DrawScrollBar(HDC hdc, const RECT &bar, int arrow, const RECT &thumb);

} // namespace wce::gdi

#endif
