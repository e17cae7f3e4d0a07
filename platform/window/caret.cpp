// The caret: one per process, shown on the screen where its window's
// client area puts it, so a terminal can place its cursor there.  Its
// height is kept for that (the terminal takes the cell of its middle);
// its width is not.
#include "window/handles.h"

#include "window/display.h"

namespace
{

using namespace wce::window;

HWND g_owner = nullptr;
POINT g_position{0, 0};
int g_height = 0;
int g_hideCount = 1; // a new caret is hidden until ShowCaret

void Reflect()
{
    wce::Caret caret;
    Window *w = Find(g_owner);
    if (w && g_hideCount == 0 && IsShown(*w) && GetFocus() == g_owner) {
        RECT client = ClientRectOnScreen(*w);
        POINT at{client.left + g_position.x, client.top + g_position.y};
        caret.visible = PtInRect(&client, at);
        caret.position = at;
        caret.height = g_height;
    }
    wce::TheSurface().SetCaret(caret);
}

} // namespace

namespace wce::window
{

void RefreshCaret()
{
    Reflect();
}

} // namespace wce::window

WINAPI_BEGIN

BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP, int, int nHeight)
{
    if (!Find(hWnd))
        return FALSE;
    g_owner = hWnd;
    g_position = POINT{0, 0};
    g_height = nHeight;
    g_hideCount = 1;
    Reflect();
    return TRUE;
}

BOOL WINAPI DestroyCaret(void)
{
    if (!g_owner)
        return FALSE;
    g_owner = nullptr;
    Reflect();
    return TRUE;
}

// The caret put where it is already (a field set on every notification of
// a fill) leaves the screen's caret as it was: whatever else moves it on
// the screen (its window moved, shown or hidden, the focus gone) is
// reflected before the display next shows the screen.
BOOL WINAPI SetCaretPos(int X, int Y)
{
    if (!g_owner)
        return FALSE;
    if (g_position.x == X && g_position.y == Y)
        return TRUE;
    g_position = POINT{X, Y};
    Reflect();
    return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT lpPoint)
{
    if (!g_owner || !lpPoint)
        return FALSE;
    *lpPoint = g_position;
    return TRUE;
}

BOOL WINAPI ShowCaret(HWND hWnd)
{
    if (!g_owner || (hWnd && hWnd != g_owner) || g_hideCount == 0)
        return FALSE;
    --g_hideCount;
    Reflect();
    return TRUE;
}

BOOL WINAPI HideCaret(HWND hWnd)
{
    if (!g_owner || (hWnd && hWnd != g_owner))
        return FALSE;
    ++g_hideCount;
    Reflect();
    return TRUE;
}

WINAPI_END
