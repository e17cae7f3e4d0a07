/*
 * shapes.h - drawing the layer's controls need beyond the API: the scroll
 * bar a list view draws inside its client area, a push button's face
 * that a character display knows for the default one, a focus rectangle
 * of the pixels only, and the band a list's rows stand in.
 */
#ifndef WCE_GDI_SHAPES_H
#define WCE_GDI_SHAPES_H

#include <windows.h>

namespace wce::gdi
{

// A vertical scroll bar over `bar` (DC coordinates): an arrow button
// `arrow` pixels high at each end (none for 0) and the thumb.
void DrawScrollBar(HDC hdc, const RECT &bar, int arrow, const RECT &thumb);

// A push button's face over `rect`: DrawFrameControl's DFCS_BUTTONPUSH
// (DFCS_PUSHED while held down), and for the default button a black line
// (COLOR_WINDOWFRAME) round it first, the face inside.  Its text is drawn
// by the button in its own font; a character display shows the default
// button's text bold instead of the line.
enum class ButtonRole { Plain, Default };
void DrawPushButtonFace(HDC hdc, const RECT &rect, ButtonRole role, bool pushed);

// The dotted outline of DrawFocusRect on the pixels only, for a focus that
// a character display shows another way (a list's selected row, whose
// highlight stands in reverse video there already): no cell is inverted.
void DrawFocusDots(HDC hdc, const RECT &rect);

// Says that lines of text stand `pitch` pixels apart from `firstTop` down
// within `band` (DC coordinates), the colour `background` below the last:
// a list's rows.  It draws no pixel; a character display gives each line a
// row of cells, one under the other, whatever the pitch.
void KeepLineBand(HDC hdc, const RECT &band, int firstTop, int pitch, COLORREF background);

} // namespace wce::gdi

#endif
