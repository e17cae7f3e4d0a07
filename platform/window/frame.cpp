// The non-client frame that DefWindowProc paints on WM_NCPAINT: a line
// around the window and, with WS_CAPTION, a caption row holding the title
// and, with WS_SYSMENU, a close box in its last cell.  A frame too low for
// top and bottom lines is a pair of brackets around the client area.
#include "window/handles.h"

#include "gdi/dc.h"

namespace wce::window
{

namespace
{

void PutText(HDC hdc, int x, int y, const std::u16string &text)
{
    ExtTextOutW(hdc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void DrawBrackets(HDC hdc, LONG width, LONG height)
{
    for (LONG y = 0; y < height; ++y) {
        PutText(hdc, 0, y, u"[");
        PutText(hdc, width - 1, y, u"]");
    }
}

void DrawBox(HDC hdc, LONG width, LONG height)
{
    std::u16string line(static_cast<size_t>(std::max<LONG>(width - 2, 0)), u'\x2500');
    PutText(hdc, 0, 0, u"\x250C" + line + u"\x2510");
    for (LONG y = 1; y < height - 1; ++y) {
        PutText(hdc, 0, y, u"\x2502");
        PutText(hdc, width - 1, y, u"\x2502");
    }
    PutText(hdc, 0, height - 1, u"\x2514" + line + u"\x2518");
}

void DrawCaption(HDC hdc, const Window &w, LONG width)
{
    bool active = GetActiveWindow() == w.handle;
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    SetBkColor(hdc, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    SetBkMode(hdc, OPAQUE);
    RECT row{1, 1, width - 1, 2};
    ExtTextOutW(hdc, 1, 1, ETO_OPAQUE | ETO_CLIPPED, &row, w.text.c_str(),
                static_cast<UINT>(w.text.size()), nullptr);
    if (w.style & WS_SYSMENU)
        PutText(hdc, width - 2, 1, u"\x00D7");
}

} // namespace

void PaintFrame(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w || !(w->style & (WS_BORDER | WS_DLGFRAME)))
        return;
    RECT r = WindowRectOnScreen(*w);
    LONG width = r.right - r.left;
    LONG height = r.bottom - r.top;
    if (width < 2 || height < 1)
        return;
    HDC hdc = gdi::OpenWindowDC(hwnd, gdi::DcArea::Window, nullptr, PlaceOnScreen);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWFRAME));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetBkMode(hdc, OPAQUE);
    RECT insets = FrameInsets(w->style, height);
    if (insets.top == 0)
        DrawBrackets(hdc, width, height);
    else
        DrawBox(hdc, width, height);
    if ((w->style & WS_CAPTION) == WS_CAPTION && height >= 3)
        DrawCaption(hdc, *w, width);
    gdi::CloseWindowDC(hdc);
}

} // namespace wce::window
