/*
 * objects.h - GDI's table of fonts, brushes and pens.  A handle packs a
 * type tag, the slot and the slot's generation, so a deleted handle is
 * never taken for a live one.
 */
#ifndef WCE_GDI_OBJECTS_H
#define WCE_GDI_OBJECTS_H

#include <windows.h>

namespace wce::gdi
{

struct GdiObject {
    DWORD type = 0; // OBJ_FONT, OBJ_BRUSH, OBJ_PEN
    LOGFONTW font{};
    LOGBRUSH brush{};
    LOGPEN pen{};
    bool permanent = false; // stock objects and system colour brushes
    int selections = 0;     // DCs it is selected into
};

GdiObject *FindObject(HGDIOBJ handle);
// Stores an object that DeleteObject leaves alone (system colour brushes).
HGDIOBJ PermanentObject(const GdiObject &object);
bool IsDeviceContext(HGDIOBJ handle); // dc.cpp
// The colour a brush paints with; false for the null brush or no brush.  A
// brush may also be given as a system colour index plus one, as for
// window class backgrounds.
bool BrushColour(HBRUSH brush, COLORREF *colour);

} // namespace wce::gdi

#endif
