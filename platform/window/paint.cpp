// Invalid areas and painting.  Each window keeps its update area as one
// rectangle (the bounding box of what was invalidated); WM_PAINT is
// generated for it when the queue is empty, parents before children.
// Invalidating a window also invalidates the children it overlaps, since
// a parent paints its background over them.
#include "window/handles.h"

#include "window/display.h"
#include "gdi/dc.h"

#include <algorithm>
#include <span>

namespace wce::window
{

namespace
{

// Whether an invalidated area's background is to be erased first.
enum class Erase { No, Yes };

constexpr COLORREF DesktopColour = RGB(0, 128, 128);

void AddUpdate(Window &w, const RECT &clientRect, Erase erase)
{
    RECT client{};
    GetClientRect(w.handle, &client);
    RECT area;
    if (!IntersectRect(&area, &clientRect, &client))
        return;
    if (w.needsPaint)
        UnionRect(&w.update, &w.update, &area);
    else
        w.update = area;
    w.needsPaint = true;
    w.needsErase = w.needsErase || erase == Erase::Yes;
}

// `screenRect` in screen cells; reaches the window's frame and children.
void InvalidateOnScreen(Window &w, const RECT &screenRect, Erase erase)
{
    RECT whole = WindowRectOnScreen(w);
    RECT hit;
    if (!IntersectRect(&hit, &whole, &screenRect))
        return;
    RECT client = ClientRectOnScreen(w);
    if (!EqualRect(&whole, &client) && !(hit.left >= client.left && hit.right <= client.right &&
                                         hit.top >= client.top && hit.bottom <= client.bottom))
        w.needsFramePaint = true;
    RECT local = hit;
    OffsetRect(&local, -client.left, -client.top);
    AddUpdate(w, local, erase);
    std::vector<HWND> children = w.children;
    for (HWND child : children)
        if (Window *c = Find(child); c && (c->style & WS_VISIBLE))
            InvalidateOnScreen(*c, screenRect, erase);
}

// A window without children whose pending update already holds all of
// `clientRect` (with its erase) would be left as it is by
// invalidating it again: a control that changes many times before the
// next paint (a list filled row by row, a field set on every
// notification) need not have its geometry worked out each time.
// `client` is the window's client area (ClientSize).
bool AlreadyPending(const Window &w, const RECT &clientRect, const RECT &client, Erase erase)
{
    if (!w.children.empty() || !w.needsPaint || (erase == Erase::Yes && !w.needsErase))
        return false;
    RECT area;
    if (!IntersectRect(&area, &clientRect, &client))
        return true;
    return area.left >= w.update.left && area.top >= w.update.top && area.right <= w.update.right &&
           area.bottom <= w.update.bottom;
}

// Whether a whole client area invalidated before is still pending, as it
// was (a change of its size ends wholePending): then the client area need
// not even be looked at again.
bool WholeStillPending(const Window &w, Erase erase)
{
    return w.wholePending && w.needsPaint && w.needsFramePaint &&
           (erase == Erase::No || w.needsErase) && w.children.empty();
}

// The same for the whole client area, the common case, which also
// repaints the frame: the area is the client area itself, so it needs no
// intersection.
bool WholeAlreadyPending(const Window &w, const RECT &client, Erase erase)
{
    if (!w.children.empty() || !w.needsPaint || (erase == Erase::Yes && !w.needsErase) ||
        !w.needsFramePaint)
        return false;
    if (client.right <= 0 || client.bottom <= 0)
        return true;
    return w.update.left <= 0 && w.update.top <= 0 && client.right <= w.update.right &&
           client.bottom <= w.update.bottom;
}

// Depth first, a window before its children, since its erase would paint over them. Only
// WS_VISIBLE from this window downwards is tested; the caller answers for the ancestors.
bool FindPaintable(HWND hwnd, HWND *out)
{
    Window *w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return false;
    if (w->needsPaint) {
        *out = hwnd;
        return true;
    }
    for (HWND child : w->children)
        if (FindPaintable(child, out))
            return true;
    return false;
}

// Paints at once: frame, client area, then children. Each message runs a window procedure that may
// destroy the window, so the handle is looked up again after each Send instead of keeping the
// pointer.
void PaintNow(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w || !IsShown(*w))
        return;
    if (w->needsFramePaint) {
        // Cleared before the message goes out, so that a frame invalidated while it is handled
        // stays marked.
        w->needsFramePaint = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
    }
    if (Find(hwnd) && Find(hwnd)->needsPaint)
        Send(hwnd, WM_PAINT, 0, 0);
    w = Find(hwnd);
    if (!w)
        return;
    // A copy, because painting a child may change the parent's list; a handle gone stale meanwhile
    // is dropped by Find.
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        PaintNow(child);
}

void AddShownWindows(std::span<const HWND> windows, std::vector<RECT> *out)
{
    for (HWND hwnd : windows)
        if (Window *w = Find(hwnd); w && (w->style & WS_VISIBLE))
            out->push_back(WindowRectOnScreen(*w));
}

// InvalidateRect past its common case.
[[gnu::noinline]] BOOL InvalidateArea(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
    if (!hWnd) {
        for (HWND top : TopLevelWindows())
            InvalidateRect(top, nullptr, bErase);
        return TRUE;
    }
    Window *w = Find(hWnd);
    if (!w)
        return FALSE;
    Erase erase = bErase ? Erase::Yes : Erase::No;
    RECT client = ClientSize(*w);
    if (lpRect && AlreadyPending(*w, *lpRect, client, erase))
        return TRUE;
    if (!lpRect && WholeAlreadyPending(*w, client, erase)) {
        w->wholePending = true;
        return TRUE;
    }
    RECT area = lpRect ? *lpRect : client;
    if (!lpRect)
        w->needsFramePaint = true;
    RECT onScreen = ClientRectOnScreen(*w);
    OffsetRect(&area, onScreen.left, onScreen.top);
    RECT visible;
    if (IntersectRect(&visible, &area, &onScreen))
        InvalidateOnScreen(*w, visible, erase);
    if (!lpRect) {
        w->needsPaint = true; // even an empty client area gets its WM_PAINT
        w->wholePending = true;
    }
    return TRUE;
}

} // namespace

void PlaceOnScreen(HWND hwnd, gdi::DcArea which, gdi::WindowPlace *place)
{
    *place = gdi::WindowPlace{};
    Window *w = Find(hwnd);
    if (!w || !IsShown(*w))
        return;
    RECT area = which == gdi::DcArea::Client ? ClientRectOnScreen(*w) : WindowRectOnScreen(*w);
    place->origin = POINT{area.left, area.top};
    // Within every ancestor's client area; above it, whatever clips.
    for (Window *a = w; a;) {
        if (!IsChildWindow(*a))
            break;
        Window *parent = Find(a->parent);
        if (!parent)
            break;
        RECT client = ClientRectOnScreen(*parent);
        IntersectRect(&area, &area, &client);
        if (a->style & WS_CLIPSIBLINGS) {
            auto &siblings = parent->children;
            auto at = std::find(siblings.begin(), siblings.end(), a->handle);
            AddShownWindows({siblings.begin(), at}, &place->covered);
        }
        a = parent;
    }
    if (which == gdi::DcArea::Client && (w->style & WS_CLIPCHILDREN))
        AddShownWindows(w->children, &place->covered);
    HWND root = RootOf(hwnd);
    const auto &top = TopLevelWindows();
    auto at = std::find(top.begin(), top.end(), root);
    AddShownWindows({top.begin(), at}, &place->covered);
    place->area = area;
    if (Window *r = Find(root))
        place->bounds = ClientRectOnScreen(*r);
    place->top = root;
}

void InvalidateScreenArea(const RECT &screenRect)
{
    Surface &screen = TheSurface();
    RECT area;
    RECT all{0, 0, screen.Width(), screen.Height()};
    if (!IntersectRect(&area, &screenRect, &all))
        return;
    screen.Fill(area, DesktopColour);
    std::vector<HWND> top = TopLevelWindows();
    for (HWND hwnd : top)
        if (Window *w = Find(hwnd); w && (w->style & WS_VISIBLE))
            InvalidateOnScreen(*w, area, Erase::Yes);
    gdi::RefreshOpenDCs(PlaceOnScreen);
}

void InvalidateTree(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return;
    InvalidateOnScreen(*w, WindowRectOnScreen(*w), Erase::Yes);
    w->needsFramePaint = true;
    gdi::RefreshOpenDCs(PlaceOnScreen);
}

bool PaintFrames(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return false;
    // At most one frame is painted per call. The handler may change the tree, so returning true
    // ends every loop over child lists, and the caller starts again from a fresh list.
    if (w->needsFramePaint) {
        w->needsFramePaint = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        return true;
    }
    // Its erase paints over the children, frames included: theirs come after.
    if (w->needsPaint)
        return false;
    for (HWND child : w->children)
        if (PaintFrames(child))
            return true;
    return false;
}

bool NextWindowToPaint(HWND *out, HWND within)
{
    // Frames are the window system's to paint; it does so on the way.
    for (bool painted = true; painted;) {
        painted = false;
        std::vector<HWND> top = TopLevelWindows();
        // From the bottom of the z-order upwards, repeated until a whole pass finds no frame left
        // to paint.
        for (auto it = top.rbegin(); it != top.rend() && !painted; ++it)
            painted = PaintFrames(*it);
    }
    if (within) {
        Window *w = Find(within);
        // FindPaintable does not look at ancestors, so IsShown rules out a window inside a hidden
        // parent.
        return w && IsShown(*w) && FindPaintable(within, out);
    }
    const auto &top = TopLevelWindows();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        if (FindPaintable(*it, out))
            return true;
    return false;
}

void RepaintEverything()
{
    Surface &screen = TheSurface();
    InvalidateScreenArea(RECT{0, 0, screen.Width(), screen.Height()});
}

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
    // The whole client area of a window that waits for its paint already,
    // as it was, the common case (a control changed again and again before
    // it paints): the answer is in the window, and no frame is needed.
    if (!lpRect) {
        Window *w = Find(hWnd);
        if (w && WholeStillPending(*w, bErase ? Erase::Yes : Erase::No))
            return TRUE;
    }
    return InvalidateArea(hWnd, lpRect, bErase);
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect)
{
    Window *w = Find(hWnd);
    if (!w)
        return FALSE;
    bool coversAll =
        !lpRect || (lpRect->left <= w->update.left && lpRect->top <= w->update.top &&
                    lpRect->right >= w->update.right && lpRect->bottom >= w->update.bottom);
    if (coversAll) {
        w->wholePending = false;
        w->needsPaint = false;
        w->needsErase = false;
        w->update = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    Window *w = Find(hWnd);
    if (!w)
        return FALSE;
    RECT update = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
    if (lpRect)
        *lpRect = update;
    if (IsRectEmpty(&update))
        return FALSE;
    // The background is erased now, not again at BeginPaint.
    if (bErase && w->needsErase) {
        // Only the erase is settled; needsPaint and the update area stay, so WM_PAINT still
        // follows.
        w->needsErase = false;
        HDC hdc = wce::gdi::OpenWindowDC(hWnd, wce::gdi::DcArea::Client, &update, PlaceOnScreen);
        Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        wce::gdi::CloseWindowDC(hdc);
    }
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    if (!Find(hWnd))
        return FALSE;
    // Children are painted too. For a window that is not shown this does nothing, yet the call
    // still returns TRUE.
    PaintNow(hWnd);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    Window *w = Find(hWnd);
    if (!w || !lpPaint)
        return nullptr;
    *lpPaint = PAINTSTRUCT{};
    if (w->needsFramePaint) {
        w->needsFramePaint = false;
        Send(hWnd, WM_NCPAINT, 1, 0);
        if (!(w = Find(hWnd)))
            return nullptr;
    }
    RECT update = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->needsErase;
    w->needsPaint = false;
    w->needsErase = false;
    w->wholePending = false;
    w->update = RECT{0, 0, 0, 0};
    HDC hdc = wce::gdi::OpenWindowDC(hWnd, wce::gdi::DcArea::Client, &update, PlaceOnScreen);
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = update;
    if (erase && !IsRectEmpty(&update))
        lpPaint->fErase = Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    else
        lpPaint->fErase = FALSE;
    return hdc;
}

HDC WINAPI GetDC(HWND hWnd)
{
    if (hWnd && !Find(hWnd))
        return nullptr;
    return wce::gdi::OpenWindowDC(hWnd, wce::gdi::DcArea::Client, nullptr, PlaceOnScreen);
}

int WINAPI ReleaseDC(HWND, HDC hDC)
{
    return wce::gdi::CloseWindowDC(hDC) ? 1 : 0;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT *lpPaint)
{
    if (!lpPaint)
        return FALSE;
    // Only the DC is closed; BeginPaint has already cleared the update state.
    wce::gdi::CloseWindowDC(lpPaint->hdc);
    return TRUE;
}

WINAPI_END
