// Where windows are: rectangles, the frame, coordinate mapping and hit
// testing, in device pixels.  The frame is SM_CXBORDER thick for
// WS_BORDER, SM_CXDLGFRAME for WS_DLGFRAME (and so WS_CAPTION) or
// WS_EX_DLGMODALFRAME, with SM_CXEDGE more for WS_EX_CLIENTEDGE; WS_CAPTION
// adds a caption of SM_CYCAPTION under its top.
#include "window/handles.h"

#include <algorithm>

namespace wce::window
{

namespace
{

RECT MeasureFrameInsets(DWORD style, DWORD exStyle)
{
    LONG x = 0, y = 0;
    if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
        x = GetSystemMetrics(SM_CXDLGFRAME);
        y = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (style & WS_BORDER) {
        x = GetSystemMetrics(SM_CXBORDER);
        y = GetSystemMetrics(SM_CYBORDER);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        x += GetSystemMetrics(SM_CXEDGE);
        y += GetSystemMetrics(SM_CYEDGE);
    }
    LONG caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    return RECT{x, y + caption, x, y};
}

// Asked for on every invalidation and client rectangle.  The metrics
// behind it stay as they are while the program runs (the resolution is
// read once), so each of the sixteen frames the four style bits make is
// measured once, the first time it is asked for (out of line), and then
// found in line.
RECT knownFrames[16];
bool measuredFrames[16];

[[gnu::noinline]] RECT MeasureFrame(unsigned frame, DWORD style, DWORD exStyle)
{
    knownFrames[frame] =
        MeasureFrameInsets(style & WS_CAPTION, exStyle & (WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE));
    measuredFrames[frame] = true;
    return knownFrames[frame];
}

inline RECT KnownFrameInsets(DWORD style, DWORD exStyle)
{
    unsigned frame = ((style & WS_CAPTION) >> 22) | ((exStyle & WS_EX_DLGMODALFRAME) << 2) |
                     ((exStyle & WS_EX_CLIENTEDGE) ? 8u : 0u);
    if (!measuredFrames[frame]) [[unlikely]]
        return MeasureFrame(frame, style, exStyle);
    return knownFrames[frame];
}

} // namespace

RECT FrameInsets(DWORD style, DWORD exStyle)
{
    return KnownFrameInsets(style, exStyle);
}

RECT CaptionRect(const Window &w)
{
    if ((w.style & WS_CAPTION) != WS_CAPTION)
        return RECT{0, 0, 0, 0};
    RECT r = WindowRectOnScreen(w);
    RECT in = FrameInsets(w.style, w.exStyle);
    // in.top already includes the caption, so in.bottom gives the frame above it. For a window at
    // top 10, frame 3 and SM_CYCAPTION 20, the caption covers rows 13 to 31 and the client area
    // starts at 33.
    return RECT{r.left + in.left, r.top + in.bottom, r.right - in.right,
                r.top + in.bottom + GetSystemMetrics(SM_CYCAPTION) - 1};
}

RECT WindowRectOnScreen(const Window &w)
{
    RECT r = w.rect;
    if (IsChildWindow(w)) {
        // A child's rect is relative to its parent's client area, so this and ClientRectOnScreen
        // call each other up to the top-level window. A child at (10, 5) in a client area at (100,
        // 50) lands at (110, 55).
        if (Window *p = Find(w.parent)) {
            RECT pc = ClientRectOnScreen(*p);
            OffsetRect(&r, pc.left, pc.top);
        }
    }
    return r;
}

// The client area at the window's own origin: the frame insets taken off
// the window's rectangle, as ClientRectOnScreen does on the screen.
void MeasureClient(Window &w)
{
    LONG width = w.rect.right - w.rect.left;
    LONG height = w.rect.bottom - w.rect.top;
    RECT in = KnownFrameInsets(w.style, w.exStyle);
    LONG left = in.left;
    LONG top = in.top;
    LONG right = std::max(left, width - in.right);
    LONG bottom = std::max(top, height - in.bottom);
    RECT client{0, 0, right - left, bottom - top};
    // A whole client area waiting for its paint is the old one: the update
    // may not cover the new.
    if (client.right != w.client.right || client.bottom != w.client.bottom)
        w.wholePending = false;
    w.client = client;
}

void SetExStyle(Window &w, DWORD exStyle)
{
    w.exStyle = exStyle;
    MeasureClient(w);
}

void SetRect(Window &w, const RECT &rect)
{
    w.rect = rect;
    MeasureClient(w);
}

RECT ClientRectOnScreen(const Window &w)
{
    RECT r = WindowRectOnScreen(w);
    RECT in = KnownFrameInsets(w.style, w.exStyle);
    r.left += in.left;
    r.top += in.top;
    r.right = std::max(r.left, r.right - in.right);
    r.bottom = std::max(r.top, r.bottom - in.bottom);
    return r;
}

bool IsShown(const Window &w)
{
    // One hidden ancestor hides the whole branch. The walk ends at the first window that is not a
    // child, so an owner's visibility does not count.
    for (const Window *v = &w; v; v = IsChildWindow(*v) ? Find(v->parent) : nullptr)
        if (!(v->style & WS_VISIBLE))
            return false;
    return true;
}

namespace
{

bool Inside(const RECT &r, POINT pt)
{
    // Right and bottom are exclusive, so windows that share an edge do not both claim it, and an
    // empty rectangle such as CaptionRect's {0, 0, 0, 0} contains no point.
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

HWND DeepestChildAt(const Window &w, POINT screen)
{
    // Children show only within the client area, so a point on the frame belongs to this window
    // even if a child's rectangle reaches there.
    if (!Inside(ClientRectOnScreen(w), screen))
        return w.handle;
    // Where siblings overlap, the first in the list wins, and the search does not return to the
    // others.
    for (HWND child : w.children) {
        Window *c = Find(child);
        if (c && (c->style & WS_VISIBLE) && Inside(WindowRectOnScreen(*c), screen))
            return DeepestChildAt(*c, screen);
    }
    return w.handle;
}

POINT ClientOrigin(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return POINT{0, 0};
    RECT r = ClientRectOnScreen(*w);
    return POINT{r.left, r.top};
}

void Relocate(Window &w, const RECT &rect)
{
    HWND hwnd = w.handle;
    bool shown = IsShown(w);
    RECT before = WindowRectOnScreen(w);
    bool moved = rect.left != w.rect.left || rect.top != w.rect.top;
    bool sized = rect.right - rect.left != w.rect.right - w.rect.left ||
                 rect.bottom - rect.top != w.rect.bottom - w.rect.top;
    if (!moved && !sized)
        return;
    SetRect(w, rect);
    if (shown) {
        InvalidateScreenArea(before);
        InvalidateTree(hwnd);
    }
    // WM_MOVE first, then WM_SIZE, as after any change of place.
    if (moved) {
        POINT corner = ClientCornerInParent(hwnd);
        Send(hwnd, WM_MOVE, 0, MAKELPARAM(corner.x, corner.y));
    }
    if (sized && Find(hwnd)) {
        RECT client{};
        GetClientRect(hwnd, &client);
        Send(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    }
}

} // namespace

POINT ClientCornerInParent(HWND hwnd)
{
    POINT corner{0, 0};
    // A null parent makes MapWindowPoints answer in screen coordinates, which is what a window
    // without WS_CHILD needs even if it has an owner.
    HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    MapWindowPoints(hwnd, parent, &corner, 1);
    return corner;
}

LRESULT NonClientHit(const Window &w, POINT screen)
{
    RECT whole = WindowRectOnScreen(w);
    if (!Inside(whole, screen))
        return HTNOWHERE;
    if (Inside(ClientRectOnScreen(w), screen))
        return HTCLIENT;
    RECT caption = CaptionRect(w);
    if (Inside(caption, screen)) {
        // The close box is a square at the right end, as wide as the caption is high: for a
        // caption ending at x = 200 and 18 high, it starts at 182.
        if ((w.style & WS_SYSMENU) && screen.x >= caption.right - (caption.bottom - caption.top))
            return HTCLOSE;
        return HTCAPTION;
    }
    return HTNOWHERE;
}

HWND HitTest(POINT screen)
{
    // The list runs from front to back, since BringToTop inserts at the beginning, so the first
    // visible match is the one on top. Disabled windows are found too; callers deal with them.
    for (HWND top : TopLevelWindows()) {
        Window *w = Find(top);
        if (w && (w->style & WS_VISIBLE) && Inside(WindowRectOnScreen(*w), screen))
            return DeepestChildAt(*w, screen);
    }
    return nullptr;
}

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Window *w = Find(hWnd);
    if (!w || !lpRect)
        return FALSE;
    // The client size does not depend on where the window is, so the
    // ancestors need not be walked.
    *lpRect = ClientSize(*w);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Window *w = Find(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = WindowRectOnScreen(*w);
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle)
{
    if (!lpRect)
        return FALSE;
    RECT in = FrameInsets(dwStyle, dwExStyle);
    // This undoes ClientRectOnScreen: with insets {3, 23, 3, 3}, a client area of {0, 0, 100, 50}
    // becomes {-3, -23, 103, 53}.
    lpRect->left -= in.left;
    lpRect->top -= in.top;
    lpRect->right += in.right;
    lpRect->bottom += in.bottom;
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window *w = Find(hWnd);
    if (!w)
        return FALSE;
    // Starting from the current rectangle lets SWP_NOMOVE and SWP_NOSIZE each keep their half. The
    // move comes first because the new size is measured from the new corner.
    RECT r = w->rect;
    if (!(uFlags & SWP_NOMOVE))
        OffsetRect(&r, X - r.left, Y - r.top);
    if (!(uFlags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    Relocate(*w, r);
    // Relocate and ShowWindow can run window procedures that destroy the window, so w is not used
    // after Relocate and each step looks the handle up again.
    if (!(uFlags & SWP_NOZORDER) && Find(hWnd) && !IsChildWindow(*Find(hWnd)))
        BringToTop(hWnd);
    if (Find(hWnd) && (uFlags & SWP_SHOWWINDOW))
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (Find(hWnd) && (uFlags & SWP_HIDEWINDOW))
        ShowWindow(hWnd, SW_HIDE);
    // FALSE here means that the window was destroyed along the way.
    return Find(hWnd) != nullptr;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    if (!Find(hWnd) || !lpPoint)
        return FALSE;
    POINT origin = ClientOrigin(hWnd);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    if (!Find(hWnd) || !lpPoint)
        return FALSE;
    POINT origin = ClientOrigin(hWnd);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    // A null window stands for the screen, whose origin is (0, 0). From an origin of (110, 55) to
    // one of (100, 50), each point moves by (10, 5).
    POINT from = hWndFrom ? ClientOrigin(hWndFrom) : POINT{0, 0};
    POINT to = hWndTo ? ClientOrigin(hWndTo) : POINT{0, 0};
    LONG dx = from.x - to.x;
    LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The offset is returned even without points, x in the low word and y in the high word, each
    // cut to 16 bits: -1 becomes 0xFFFF.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Like Windows, this skips disabled child windows: the point then belongs
// to the parent.
HWND WINAPI WindowFromPoint(POINT Point)
{
    HWND hit = HitTest(Point);
    // The loop climbs through nested disabled children but stops at a top-level window, which is
    // returned even when disabled.
    for (Window *w = Find(hit); w && IsChildWindow(*w) && (w->style & WS_DISABLED);
         w = Find(w->parent))
        hit = w->parent;
    return hit;
}

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    Window *p = Find(hWndParent);
    if (!p)
        return nullptr;
    RECT client = ClientRectOnScreen(*p);
    POINT screen{Point.x + client.left, Point.y + client.top};
    if (!Inside(WindowRectOnScreen(*p), screen))
        return nullptr;
    // Only direct children are tried, and hidden or disabled ones count too, unlike in HitTest.
    for (HWND child : p->children) {
        Window *c = Find(child);
        if (c && Inside(WindowRectOnScreen(*c), screen))
            return child;
    }
    return hWndParent;
}

WINAPI_END
