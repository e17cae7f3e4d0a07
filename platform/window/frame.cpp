// The non-client frame that DefWindowProc paints on WM_NCPAINT: a black
// line for WS_BORDER, a raised edge for a dialog frame, a sunken one for
// WS_EX_CLIENTEDGE, and with WS_CAPTION the caption bar holding the title
// in bold and, with WS_SYSMENU, a close box at its end.
#include "window/handles.h"

#include "crt/utf8.h"
#include "gdi/dc.h"

#include <cwchar>

namespace wce::window
{

namespace
{

// `colour` is a COLOR_ index, not an RGB value. The brush belongs to the system, so nothing is
// deleted here.
void Band(HDC hdc, RECT r, int colour)
{
    FillRect(hdc, &r, GetSysColorBrush(colour));
}

// The close box: the caption's frame control (DFC_CAPTION,
// DFCS_CAPTIONCLOSE), a face in a raised edge of two lines (the outer
// light above and left, dark shadow below and right; the inner highlight
// and shadow), holding a cross.
void DrawCloseBox(HDC hdc, const RECT &box)
{
    Band(hdc, box, COLOR_BTNFACE);
    RECT edge = box;
    // Each pass draws one ring, then shrinks `edge` by a pixel for the next. The light lines stop
    // a pixel short, which leaves the top right and bottom left corners to the dark ones.
    for (int outer : {1, 0}) {
        Band(hdc, RECT{edge.left, edge.top, edge.right - 1, edge.top + 1},
             outer ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
        Band(hdc, RECT{edge.left, edge.top, edge.left + 1, edge.bottom - 1},
             outer ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
        Band(hdc, RECT{edge.left, edge.bottom - 1, edge.right, edge.bottom},
             outer ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
        Band(hdc, RECT{edge.right - 1, edge.top, edge.right, edge.bottom},
             outer ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
        InflateRect(&edge, -1, -1);
    }
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(hdc, TRANSPARENT);
    RECT inside = box;
    DrawTextW(hdc, u"\x00D7", 1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The colours depend on whether `w` is the active window, which is why SetActiveWindow marks both
// the old and the new window for a frame paint.
void DrawCaption(HDC hdc, const Window &w, const RECT &caption)
{
    bool active = GetActiveWindow() == w.handle;
    Band(hdc, caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    LOGFONTW logfont{};
    // A negative height asks for a character height rather than a cell height: 8 points at 96 dpi
    // gives -11.
    logfont.lfHeight = -MulDiv(8, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    logfont.lfWeight = FW_BOLD;
    CopyUnits(logfont.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&logfont);
    HGDIOBJ old = SelectObject(hdc, font);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    SetBkMode(hdc, TRANSPARENT);
    LONG height = caption.bottom - caption.top;
    RECT title = caption;
    title.left += 2;
    // The title gives up a square as wide as the caption is high, the same strip NonClientHit
    // reports as HTCLOSE. With a caption 18 high, the box drawn in it is 16 wide and 14 high.
    if (w.style & WS_SYSMENU)
        title.right -= height;
    DrawTextW(hdc, w.text.c_str(), static_cast<int>(w.text.size()), &title,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The font must be out of the DC before it is deleted; the close box's cross is then drawn in
    // the DC's earlier font.
    SelectObject(hdc, old);
    DeleteObject(font);
    if (w.style & WS_SYSMENU)
        DrawCloseBox(hdc, RECT{caption.right - height, caption.top + 2, caption.right - 2,
                               caption.bottom - 2});
}

} // namespace

// Paints from the outside in, in coordinates relative to the window's corner: each border layer
// shrinks `edge`, so the next one lands inside it.
void PaintFrame(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return;
    RECT insets = FrameInsets(w->style, w->exStyle);
    if (insets.left == 0 && insets.top == 0)
        return;
    RECT r = WindowRectOnScreen(*w);
    RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
    if (whole.right < 2 || whole.bottom < 2)
        return;
    HDC hdc = gdi::OpenWindowDC(hwnd, gdi::DcArea::Window, nullptr, PlaceOnScreen);
    RECT edge = whole;
    if ((w->exStyle & WS_EX_DLGMODALFRAME) || (w->style & WS_DLGFRAME)) {
        DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // DrawEdge has already used two pixels of the dialog frame, and rings of face colour fill
        // the rest: a frame 3 wide needs one.
        LONG face = GetSystemMetrics(SM_CXDLGFRAME) - 2;
        for (LONG i = 0; i < face; ++i) {
            Band(hdc, RECT{edge.left, edge.top, edge.right, edge.top + 1}, COLOR_BTNFACE);
            Band(hdc, RECT{edge.left, edge.bottom - 1, edge.right, edge.bottom}, COLOR_BTNFACE);
            Band(hdc, RECT{edge.left, edge.top, edge.left + 1, edge.bottom}, COLOR_BTNFACE);
            Band(hdc, RECT{edge.right - 1, edge.top, edge.right, edge.bottom}, COLOR_BTNFACE);
            InflateRect(&edge, -1, -1);
        }
    } else if (w->style & WS_BORDER) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        // Without the null brush, Rectangle would fill the interior too.
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, edge.left, edge.top, edge.right, edge.bottom);
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
        InflateRect(&edge, -1, -1);
    }
    if (w->exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        RECT caption = CaptionRect(*w);
        OffsetRect(&caption, -r.left, -r.top);
        DrawCaption(hdc, *w, caption);
        // CaptionRect stops one row short of SM_CYCAPTION, and this fills that row. With insets of
        // 3 and a metric of 19, the bar covers rows 3 to 20, this line row 21, and the client area
        // starts at 22.
        Band(hdc, RECT{caption.left, caption.bottom, caption.right, caption.bottom + 1},
             COLOR_BTNFACE);
    }
    gdi::CloseWindowDC(hdc);
}

} // namespace wce::window
