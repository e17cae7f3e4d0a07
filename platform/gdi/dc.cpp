// Device contexts: the window DCs of GetDC and BeginPaint, their clipping,
// the objects and colours selected into them, and the device's caps.
#include "gdi/context.h"
#include "gdi/handle_table.h"
#include "gdi/objects.h"

#include "device/device.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>

namespace wce::gdi
{

namespace
{

// The table is a local static, so it is built on first use. Its tag lands in bits 32 to 39 of each
// handle, which is how FindDC turns away handles of other kinds.
HandleTable<DeviceContext> &DCs()
{
    static HandleTable<DeviceContext> table(0x44); // 'D'
    return table;
}

// The reference is taken before the pointer moves into the table and stays good afterwards,
// because only the ownership moves, not the object. It ends when CloseWindowDC removes the entry.
DeviceContext &NewDC()
{
    auto made = std::make_unique<DeviceContext>();
    DeviceContext &dc = *made;
    dc.handle = reinterpret_cast<HDC>(DCs().Add(std::move(made)));
    return dc;
}

// Keeps the selection counts of both objects in step with the slot, so DC fields that hold objects
// must be changed through here. A handle without an entry is written to the slot but counts
// nothing. Selecting the object already there takes one off and puts it back.
void Select(HGDIOBJ *slot, HGDIOBJ object)
{
    if (GdiObject *old = ObjectEntry(*slot))
        old->selections--;
    *slot = object;
    if (GdiObject *now = ObjectEntry(object))
        now->selections++;
}

// Right and bottom are exclusive: a rectangle from 0 to 10 holds 0 and 9 but not 10, and an empty
// one holds nothing.
bool Inside(const RECT &r, LONG x, LONG y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// What of the screen a window's DC may touch.
void ComputeVisible(DeviceContext &dc, WindowPlacer placer)
{
    Surface &surface = TheSurface();
    RECT all{0, 0, surface.Width(), surface.Height()};
    dc.bounds = all;
    dc.top = nullptr;
    // A DC of the whole screen never calls the placer and has nothing covering it.
    if (!dc.window) {
        dc.covered.clear();
        dc.visible = all;
        dc.origin = POINT{0, 0};
        return;
    }
    WindowPlace place;
    placer(dc.window, dc.area, &place);
    RECT area = place.area;
    // The limit is kept in DC coordinates and shifted afresh each time, so it follows a window
    // that moves. With the origin at (100, 40), a limit of (0, 0, 50, 20) becomes (100, 40, 150,
    // 60) on the screen.
    if (dc.limited) {
        RECT limit = dc.limit;
        OffsetRect(&limit, place.origin.x, place.origin.y);
        IntersectRect(&area, &area, &limit);
    }
    IntersectRect(&area, &area, &all);
    dc.origin = place.origin;
    IntersectRect(&dc.bounds, &all, &place.bounds);
    dc.top = place.top;
    dc.visible = area;
    dc.covered = std::move(place.covered);
}

// Goes through Select so that the starting objects are counted like later ones and CloseWindowDC
// can release them the same way.
void Reset(DeviceContext &dc)
{
    Select(reinterpret_cast<HGDIOBJ *>(&dc.font), GetStockObject(SYSTEM_FONT));
    Select(reinterpret_cast<HGDIOBJ *>(&dc.brush), GetStockObject(WHITE_BRUSH));
    Select(reinterpret_cast<HGDIOBJ *>(&dc.pen), GetStockObject(BLACK_PEN));
}

} // namespace

DeviceContext *FindDC(HDC hdc)
{
    return DCs().Find(reinterpret_cast<uintptr_t>(hdc));
}

bool IsDeviceContext(HGDIOBJ handle)
{
    return FindDC(static_cast<HDC>(handle)) != nullptr;
}

// The window, area and limit must be stored before ComputeVisible reads them. The limit is copied,
// so the caller's rectangle need not outlive the call.
HDC OpenWindowDC(HWND hwnd, DcArea area, const RECT *limit, WindowPlacer placer)
{
    DeviceContext &dc = NewDC();
    dc.window = hwnd;
    dc.area = area;
    if (limit) {
        dc.limited = true;
        dc.limit = *limit;
    }
    Reset(dc);
    ComputeVisible(dc, placer);
    return dc.handle;
}

bool CloseWindowDC(HDC hdc)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return false;
    // Emptying the slots takes this DC off its objects' selection counts; it must happen before
    // Remove destroys the record that holds them.
    Select(reinterpret_cast<HGDIOBJ *>(&dc->font), nullptr);
    Select(reinterpret_cast<HGDIOBJ *>(&dc->brush), nullptr);
    Select(reinterpret_cast<HGDIOBJ *>(&dc->pen), nullptr);
    DCs().Remove(reinterpret_cast<uintptr_t>(hdc));
    return true;
}

// Updates the records in place: handles, selected objects, colours and limits stay as they were.
void RefreshOpenDCs(WindowPlacer placer)
{
    DCs().ForEach([placer](DeviceContext &dc) { ComputeVisible(dc, placer); });
}

bool PixelVisible(const DeviceContext &dc, int x, int y, const RECT *clip)
{
    // The clip is tested in DC coordinates, before the shift; the visible and covered rectangles
    // are in screen pixels and are tested after it.
    if (clip && !Inside(*clip, x, y))
        return false;
    LONG sx = dc.origin.x + x;
    LONG sy = dc.origin.y + y;
    if (!Inside(dc.visible, sx, sy))
        return false;
    for (const RECT &r : dc.covered)
        if (Inside(r, sx, sy))
            return false;
    return true;
}

void PutPixel(DeviceContext &dc, int x, int y, COLORREF colour)
{
    if (PixelVisible(dc, x, y, nullptr))
        TheSurface().SetPixel(dc.origin.x + x, dc.origin.y + y, colour);
}

RECT ScreenClip(const DeviceContext &dc, const RECT *clip)
{
    RECT out = dc.visible;
    if (clip) {
        RECT onScreen = *clip;
        OffsetRect(&onScreen, dc.origin.x, dc.origin.y);
        // No overlap gives an all-zero rectangle, which callers can test with IsRectEmpty.
        if (!IntersectRect(&out, &out, &onScreen))
            return RECT{0, 0, 0, 0};
    }
    return out;
}

std::vector<RECT> CoveredParts(const DeviceContext &dc, const RECT &screenClip)
{
    std::vector<RECT> parts;
    for (const RECT &r : dc.covered) {
        RECT part;
        if (IntersectRect(&part, &r, &screenClip))
            parts.push_back(part);
    }
    return parts;
}

namespace
{

} // namespace

// Starts with the one clipped rectangle and cuts each covering window out of all the pieces left
// so far. SubtractRect has to add to `rest`, not replace it, since one list gathers what remains
// of every piece.
void FillArea(DeviceContext &dc, const RECT &rect, COLORREF colour)
{
    RECT area = ScreenClip(dc, &rect);
    if (IsRectEmpty(&area))
        return;
    std::vector<RECT> pieces{area};
    for (const RECT &hole : dc.covered) {
        std::vector<RECT> rest;
        for (const RECT &piece : pieces)
            SubtractRect(piece, hole, &rest);
        pieces = std::move(rest);
    }
    for (const RECT &piece : pieces)
        TheSurface().Fill(piece, colour);
}

void KeepShape(DeviceContext &dc, Shape shape, const RECT *clip)
{
    OffsetRect(&shape.rect, dc.origin.x, dc.origin.y);
    // The clip comes first because the hidden parts are trimmed to it. The shape is filed under
    // the top-level window, not the child that drew it.
    shape.clip = ScreenClip(dc, clip);
    shape.hidden = CoveredParts(dc, shape.clip);
    shape.window = dc.top;
    TheSurface().AddShape(std::move(shape));
}

} // namespace wce::gdi

using namespace wce::gdi;

WINAPI_BEGIN

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj)
{
    DeviceContext *dc = FindDC(hdc);
    GdiObject *o = ObjectEntry(hgdiobj);
    if (!dc || !o)
        return nullptr;
    // The object's own type picks the slot; a type without one leaves the DC unchanged.
    HGDIOBJ *slot = nullptr;
    switch (o->type) {
    case OBJ_FONT:
        slot = reinterpret_cast<HGDIOBJ *>(&dc->font);
        break;
    case OBJ_BRUSH:
        slot = reinterpret_cast<HGDIOBJ *>(&dc->brush);
        break;
    case OBJ_PEN:
        slot = reinterpret_cast<HGDIOBJ *>(&dc->pen);
        break;
    default:
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    Select(slot, hgdiobj);
    return previous;
}

int WINAPI GetDeviceCaps(HDC hdc, int nIndex)
{
    // The answers describe the one screen, so the DC handle plays no part in them.
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY: {
        // From half a VGA handheld's density to five times it.
        return wce::device::NumberSetting("logpixelsy", 48, 480, 96);
    }
    case HORZRES:
        return wce::TheSurface().Width();
    case VERTRES:
        return wce::TheSurface().Height();
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    // The usual answer for a device with more than 8 bits per pixel, which has no colour table to
    // count.
    case NUMCOLORS:
        return -1;
    default:
        return 0;
    }
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF crColor)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->textColour;
    dc->textColour = crColor;
    return previous;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    DeviceContext *dc = FindDC(hdc);
    return dc ? dc->textColour : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF crColor)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = dc->backColour;
    dc->backColour = crColor;
    return previous;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    DeviceContext *dc = FindDC(hdc);
    return dc ? dc->backColour : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int iBkMode)
{
    DeviceContext *dc = FindDC(hdc);
    // Zero can stand for failure because neither OPAQUE nor TRANSPARENT is zero; a rejected mode
    // leaves the old one in force.
    if (!dc || (iBkMode != OPAQUE && iBkMode != TRANSPARENT))
        return 0;
    int previous = dc->backMode;
    dc->backMode = iBkMode;
    return previous;
}

int WINAPI GetBkMode(HDC hdc)
{
    DeviceContext *dc = FindDC(hdc);
    return dc ? dc->backMode : 0;
}

WINAPI_END
