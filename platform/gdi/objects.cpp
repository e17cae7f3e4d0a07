// GDI objects: the stock objects of Windows CE (brushes, pens, the system
// font, the default palette), fonts, brushes and pens, their lifetime and
// the count of live ones that tests use to find leaks.
#include "gdi/objects.h"
#include "gdi/gdi_diag.h"
#include "gdi/handle_table.h"

#include "crt/utf8.h"
#include "device/trace.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace wce::gdi
{

namespace
{

// The table is built on first use, so callers need no start-up order. Its tag sits in bits 32 to
// 39 of every handle, which keeps handles far above the small numbers 1 to 31 that BrushColour
// reads as system colours.
HandleTable<GdiObject> &Objects()
{
    static HandleTable<GdiObject> table(0x47); // 'G'
    return table;
}

// The table owns a copy of the object, so the caller's own may be a local that goes away.
HGDIOBJ Store(const GdiObject &object)
{
    return reinterpret_cast<HGDIOBJ>(Objects().Add(std::make_unique<GdiObject>(object)));
}

void Free(HGDIOBJ handle)
{
    Objects().Remove(reinterpret_cast<uintptr_t>(handle));
}

GdiObject StockBrush(UINT style, COLORREF colour)
{
    GdiObject o;
    o.type = OBJ_BRUSH;
    o.brush = LOGBRUSH{style, colour, 0};
    o.permanent = true;
    return o;
}

GdiObject StockPen(UINT style, COLORREF colour)
{
    GdiObject o;
    o.type = OBJ_PEN;
    // A pen's width travels in the x of a POINT; y is not used and stays 0.
    o.pen = LOGPEN{style, POINT{1, 0}, colour};
    o.permanent = true;
    return o;
}

// The stock objects Windows CE has, indexed as GetStockObject numbers them;
// the numbers it has no object for (the desktop's fixed, variable, device
// and GUI fonts) give none.
std::vector<HGDIOBJ> &StockObjects()
{
    static std::vector<HGDIOBJ> stock = [] {
        std::vector<HGDIOBJ> objects(DEFAULT_GUI_FONT + 1, nullptr);
        objects[WHITE_BRUSH] = Store(StockBrush(BS_SOLID, RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = Store(StockBrush(BS_SOLID, RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = Store(StockBrush(BS_SOLID, RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = Store(StockBrush(BS_SOLID, RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = Store(StockBrush(BS_SOLID, RGB(0, 0, 0)));
        objects[NULL_BRUSH] = Store(StockBrush(BS_NULL, RGB(0, 0, 0)));
        objects[WHITE_PEN] = Store(StockPen(PS_SOLID, RGB(255, 255, 255)));
        objects[BLACK_PEN] = Store(StockPen(PS_SOLID, RGB(0, 0, 0)));
        objects[NULL_PEN] = Store(StockPen(PS_NULL, RGB(0, 0, 0)));
        // Read from the registry when first looked at (FindObject): a process
        // that only opens DCs (a second copy, which finds the first and
        // ends) never opens the device's registry, which the first holds.
        GdiObject system;
        system.type = OBJ_FONT;
        system.permanent = true;
        system.deferred = true;
        objects[SYSTEM_FONT] = Store(system);
        GdiObject palette;
        palette.type = OBJ_PAL;
        palette.paletteEntries = DefaultPaletteEntries;
        palette.permanent = true;
        objects[DEFAULT_PALETTE] = Store(palette);
        return objects;
    }();
    return stock;
}

} // namespace

GdiObject *ObjectEntry(HGDIOBJ handle)
{
    return Objects().Find(reinterpret_cast<uintptr_t>(handle));
}

GdiObject *FindObject(HGDIOBJ handle)
{
    GdiObject *o = ObjectEntry(handle);
    if (o && o->deferred) {
        o->deferred = false;
        o->font = SystemFont(GetDeviceCaps(nullptr, LOGPIXELSY));
    }
    return o;
}

HGDIOBJ PermanentObject(const GdiObject &object)
{
    GdiObject permanent = object;
    permanent.permanent = true;
    return Store(permanent);
}

// Two forms of brush are told apart by value. With the flag masked off, 1 to 31 is a system colour
// index plus one, so COLOR_WINDOW + 1, which is 6, asks GetSysColor for 5. Anything else is looked
// up as a handle, unmasked. On false, *colour is left unset, so callers must test the result
// before using it.
bool BrushColour(HBRUSH brush, COLORREF *colour)
{
    auto value = reinterpret_cast<uintptr_t>(brush) & ~uintptr_t{SYS_COLOR_INDEX_FLAG};
    if (value > 0 && value <= 31) {
        *colour = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    GdiObject *o = FindObject(brush);
    if (!o || o->type != OBJ_BRUSH || o->brush.lbStyle == BS_NULL)
        return false;
    *colour = o->brush.lbColor;
    return true;
}

size_t LiveObjectCount()
{
    size_t count = 0;
    // Stock and system colour objects live in the same table, so they are left out here by their
    // flag; otherwise the first GetStockObject call would look like a leak.
    Objects().ForEach([&](const GdiObject &object) { count += object.permanent ? 0 : 1; });
    return count;
}

} // namespace wce::gdi

using namespace wce::gdi;

WINAPI_BEGIN

HGDIOBJ WINAPI GetStockObject(int fnObject)
{
    auto &stock = StockObjects();
    if (fnObject < 0 || static_cast<size_t>(fnObject) >= stock.size())
        return nullptr;
    return stock[static_cast<size_t>(fnObject)];
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    GdiObject *o = ObjectEntry(h);
    if (o)
        return o->type;
    return IsDeviceContext(h) ? OBJ_DC : 0;
}

int WINAPI GetObjectW(HGDIOBJ hgdiobj, int cbBuffer, LPVOID lpvObject)
{
    GdiObject *o = FindObject(hgdiobj);
    if (!o)
        return 0;
    const void *data = nullptr;
    size_t size = 0;
    switch (o->type) {
    case OBJ_FONT:
        data = &o->font;
        size = sizeof o->font;
        break;
    case OBJ_BRUSH:
        data = &o->brush;
        size = sizeof o->brush;
        break;
    case OBJ_PEN:
        data = &o->pen;
        size = sizeof o->pen;
        break;
    case OBJ_PAL:
        data = &o->paletteEntries;
        size = sizeof o->paletteEntries;
        break;
    default:
        return 0;
    }
    if (!lpvObject)
        return static_cast<int>(size);
    if (cbBuffer <= 0)
        return 0;
    size_t copied = std::min(size, static_cast<size_t>(cbBuffer));
    std::memcpy(lpvObject, data, copied);
    return static_cast<int>(copied);
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf)
{
    if (!lplf)
        return nullptr;
    GdiObject o;
    o.type = OBJ_FONT;
    o.font = *lplf;
    o.font.lfFaceName[LF_FACESIZE - 1] = u'\0';
    HFONT font = static_cast<HFONT>(Store(o));
    WCE_TRACE(Gdi, "CreateFontIndirect %s height %ld width %ld weight %ld = %p",
              wce::trace::Quoted(o.font.lfFaceName).c_str(), static_cast<long>(o.font.lfHeight),
              static_cast<long>(o.font.lfWidth), static_cast<long>(o.font.lfWeight),
              static_cast<void *>(font));
    return font;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF crColor)
{
    GdiObject o;
    o.type = OBJ_BRUSH;
    o.brush = LOGBRUSH{BS_SOLID, crColor, 0};
    return static_cast<HBRUSH>(Store(o));
}

HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF crColor)
{
    GdiObject o;
    o.type = OBJ_PEN;
    o.pen = LOGPEN{static_cast<UINT>(fnPenStyle), POINT{nWidth, 0}, crColor};
    return static_cast<HPEN>(Store(o));
}

// Stock objects and system colour brushes are never deleted, and deleting
// them is harmless.  An object still selected into a DC is not deleted.
BOOL WINAPI DeleteObject(HGDIOBJ hObject)
{
    GdiObject *o = ObjectEntry(hObject);
    if (!o)
        return FALSE;
    if (o->permanent)
        return TRUE;
    if (o->selections > 0)
        return FALSE;
    Free(hObject);
    return TRUE;
}

WINAPI_END
