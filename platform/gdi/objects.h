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
    DWORD type = 0; // OBJ_FONT, OBJ_BRUSH, OBJ_PEN, OBJ_PAL
    LOGFONTW font{};
    LOGBRUSH brush{};
    LOGPEN pen{};
    WORD paletteEntries = 0; // what GetObject gives of a palette
    bool permanent = false;  // stock objects and system colour brushes
    bool deferred = false;   // the system font, read from the registry when first looked at
    int selections = 0;      // DCs it is selected into
};

// The default palette's entries: the static colours of a palette device.
constexpr WORD DefaultPaletteEntries = 20;

// An object with its contents (the system font read from the registry the
// first time); ObjectEntry finds it without reading, for its type, its
// selections and its deletion, so a DC made with the system font selected
// reads nothing.
GdiObject *FindObject(HGDIOBJ handle);
GdiObject *ObjectEntry(HGDIOBJ handle);
// The stock system font at a resolution, from the device's registry
// (system_font.cpp).
LOGFONTW SystemFont(int pixelsPerInch);
// Stores an object that DeleteObject leaves alone (system colour brushes).
HGDIOBJ PermanentObject(const GdiObject &object);
bool IsDeviceContext(HGDIOBJ handle); // dc.cpp
// The colour a brush paints with; false for the null brush or no brush.  A
// brush may also be given as a system colour index plus one, as for
// window class backgrounds.
bool BrushColour(HBRUSH brush, COLORREF *colour);

} // namespace wce::gdi

#endif
