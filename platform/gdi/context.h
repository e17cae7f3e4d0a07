/*
 * context.h - a device context: where it draws on the screen, what part of
 * that it may touch, and the objects and colours selected into it.
 */
#ifndef WCE_GDI_CONTEXT_H
#define WCE_GDI_CONTEXT_H

#include "gdi/dc.h"

#include "gdi/surface.h"

#include <vector>

namespace wce::gdi
{

struct DeviceContext {
    HDC handle = nullptr;
    HWND window = nullptr;
    DcArea area = DcArea::Client;
    bool limited = false;
    RECT limit{};              // in DC coordinates
    POINT origin{0, 0};        // screen pixel of DC coordinate (0, 0)
    RECT visible{};            // screen pixels it may touch...
    std::vector<RECT> covered; // ...except these
    RECT bounds{};             // the client area of the window's top-level window
    HWND top = nullptr;        // and that window
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
};

DeviceContext *FindDC(HDC hdc);

// Drawing at DC coordinates, clipped; `clip` (DC coordinates) narrows it
// further when given.
bool PixelVisible(const DeviceContext &dc, int x, int y, const RECT *clip);
void PutPixel(DeviceContext &dc, int x, int y, COLORREF colour);
void FillArea(DeviceContext &dc, const RECT &rect, COLORREF colour);
// The screen rectangle a drawing may touch, and the parts of it that lie
// under other windows.
RECT ScreenClip(const DeviceContext &dc, const RECT *clip);
std::vector<RECT> CoveredParts(const DeviceContext &dc, const RECT &screenClip);
// Keeps a shape (its rectangle in DC coordinates) for character displays.
void KeepShape(DeviceContext &dc, Shape shape, const RECT *clip);

} // namespace wce::gdi

#endif
