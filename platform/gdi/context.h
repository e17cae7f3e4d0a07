/*
 * context.h - a device context: where it draws on the screen, what part of
 * that it may touch, and the objects and colours selected into it.
 */
#ifndef WCE_GDI_CONTEXT_H
#define WCE_GDI_CONTEXT_H

#include "gdi/dc.h"

#include "gdi/screen.h"

#include <vector>

namespace wce::gdi
{

struct DeviceContext {
    HDC handle = nullptr;
    HWND window = nullptr;
    DcArea area = DcArea::Client;
    bool limited = false;
    RECT limit{};              // in DC coordinates
    POINT origin{0, 0};        // screen cell of DC coordinate (0, 0)
    RECT visible{};            // screen cells it may touch...
    std::vector<RECT> covered; // ...except these
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
};

DeviceContext *FindDC(HDC hdc);

// Drawing one cell at DC coordinates, clipped; `clip` (DC coordinates)
// narrows it further when given.
bool CellVisible(const DeviceContext &dc, int x, int y, const RECT *clip);
void PutCell(DeviceContext &dc, int x, int y, char32_t ch, uint8_t attributes, const RECT *clip);
void FillCells(DeviceContext &dc, const RECT &rect, COLORREF colour);

} // namespace wce::gdi

#endif
