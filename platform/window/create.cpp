// Creating and destroying windows, with the messages Windows sends on the
// way: WM_NCCREATE, WM_CREATE (both before CreateWindowEx returns),
// WM_SIZE, WM_MOVE, and on the way out WM_DESTROY (the window, then its
// children) and WM_NCDESTROY (the children, then the window).
#include "window/classes.h"
#include "window/directory.h"
#include "window/handles.h"

#include "window/display.h"
#include "window/message_names.h"
#include "device/trace.h"

#include <algorithm>

namespace wce::window
{

namespace
{

// Returns the handle to link to and sets parentOut to its window. Both are null for no request,
// HWND_MESSAGE or an unknown handle; CreateWindowExW turns that into an error for a child, while a
// top-level window just has no owner.
HWND ParentOrOwner(HWND requested, DWORD style, Window **parentOut)
{
    *parentOut = nullptr;
    if (!requested || requested == HWND_MESSAGE)
        return nullptr;
    Window *p = Find(requested);
    if (!p)
        return nullptr;
    if (!(style & WS_CHILD))
        p = Find(RootOf(requested)); // an owner is always a top-level window
    *parentOut = p;
    return p->handle;
}

// CW_USEDEFAULT: top-level windows get the whole screen, children nothing.
enum class Kind { TopLevel, Child };

// A default x also replaces y, and a default width also replaces the height, whatever the caller
// passed for them. On a screen 640 wide, a top-level window at x = 100 with a default width gets
// 640 - 100 = 540.
void ApplyDefaults(int &x, int &y, int &cx, int &cy, Kind kind)
{
    bool child = kind == Kind::Child;
    const Surface &screen = TheSurface();
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (cx == CW_USEDEFAULT) {
        cx = child ? 0 : screen.Width() - x;
        cy = child ? 0 : screen.Height() - y;
    }
}

// A new top-level window goes to the front of the list, so FindWindowW comes to it before older
// ones. The parent is used unchecked because CreateWindowExW has just found it.
void Link(Window &w)
{
    if (IsChildWindow(w)) {
        AddChild(*Find(w.parent), w.handle);
        return;
    }
    auto &top = MutableTopLevelWindows();
    top.insert(top.begin(), w.handle);
}

void Unlink(Window &w)
{
    if (!IsChildWindow(w)) {
        std::erase(MutableTopLevelWindows(), w.handle);
        return;
    }
    if (Window *p = Find(w.parent))
        RemoveChild(*p, w.handle);
}

void DestroyOwnedWindows(HWND owner)
{
    // DestroyWindow runs window procedures that can change the list, so no iterator is kept and
    // the search starts again from the front. Windows already being destroyed are skipped, or the
    // loop would find the same one again.
    for (;;) {
        auto &top = TopLevelWindows();
        auto owned = std::find_if(top.begin(), top.end(), [owner](HWND h) {
            Window *w = Find(h);
            return w && w->owner == owner && !w->destroying;
        });
        if (owned == top.end())
            return;
        DestroyWindow(*owned);
    }
}

void SendDestroy(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return;
    ForgetWindow(hwnd);
    Send(hwnd, WM_DESTROY, 0, 0);
    // The handler of WM_DESTROY may have changed or freed windows, so the old pointer is not used
    // after it.
    w = Find(hwnd);
    if (!w)
        return;
    // A copy, because a child's handler can add or remove children while the loop runs.
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        if (Window *c = Find(child)) {
            // Marked first, so that a DestroyWindow on this child from a handler returns at once;
            // SendNcDestroy frees it later.
            c->destroying = true;
            SendDestroy(child);
        }
}

// Goes through the children before the window itself, the reverse of SendDestroy, so a child can
// still find its parent during its WM_NCDESTROY.
void SendNcDestroy(HWND hwnd)
{
    Window *w = Find(hwnd);
    if (!w)
        return;
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        SendNcDestroy(child);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w = Find(hwnd);
    if (!w)
        return;
    // Done after the last message, so that what its handler posted to the window goes too. Unlink
    // and the class count need the Window, so FreeWindow comes last.
    RemoveMessagesFor(hwnd);
    Unlink(*w);
    w->windowClass->windowCount--;
    FreeWindow(hwnd);
}

// Frees a window whose WM_NCCREATE failed: no WM_DESTROY, only WM_NCDESTROY.
void Abandon(HWND hwnd)
{
    SendNcDestroy(hwnd);
}

// A class name for a trace line: its text, or the atom it is.
std::string ClassNameText(LPCWSTR name)
{
    auto value = reinterpret_cast<uintptr_t>(name);
    // An atom must not be read as text: MAKEINTATOM(0x0080) is shown as #128.
    if (value < 0x10000)
        return std::string("#").append(std::to_string(value));
    return wce::trace::Quoted(name, 32);
}

} // namespace

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    WindowClass *cls = FindClass(lpClassName);
    WCE_TRACE(Window, "CreateWindowEx %s %s style %#lx ex %#lx at %d,%d size %d,%d parent %p",
              ClassNameText(lpClassName).c_str(), wce::trace::Quoted(lpWindowName, 32).c_str(),
              static_cast<unsigned long>(dwStyle), static_cast<unsigned long>(dwExStyle), X, Y,
              nWidth, nHeight, static_cast<void *>(hWndParent));
    if (!cls) {
        WCE_TRACE(Window, "CreateWindowEx: no such class");
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window *parent = nullptr;
    HWND link = ParentOrOwner(hWndParent, dwStyle, &parent);
    if ((dwStyle & WS_CHILD) && !parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Overlapped windows always have a caption, as on Windows.
    if (!(dwStyle & (WS_CHILD | WS_POPUP)))
        dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
    ApplyDefaults(X, Y, nWidth, nHeight, (dwStyle & WS_CHILD) ? Kind::Child : Kind::TopLevel);

    // Nothing has been linked or counted up to here, so the returns above have nothing to undo.
    Window *fresh = AllocateWindow();
    if (!fresh) {
        WCE_TRACE(Window, "CreateWindowEx: no handle left");
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Window &w = *fresh;
    HWND hwnd = w.handle;
    w.windowClass = cls;
    // Counted before the first message, so the class cannot be unregistered from a handler.
    // SendNcDestroy takes it back, for a refused window as well.
    cls->windowCount++;
    w.proc = cls->info.lpfnWndProc;
    // The window stays hidden while it is being created; ShowWindow at the end sets it visible.
    // The handlers still see WS_VISIBLE in cs.style.
    SetStyle(w, dwStyle & ~WS_VISIBLE);
    SetExStyle(w, dwExStyle);
    // For a child the menu argument is the control's id, and the link is its parent; for others
    // the link is the owner.
    if (dwStyle & WS_CHILD) {
        w.parent = link;
        SetId(w, reinterpret_cast<UINT_PTR>(hMenu));
    } else {
        w.owner = link;
    }
    // A negative size counts as zero: X = 10 with a width of -5 gives left and right 10.
    SetRect(w, RECT{X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)});
    w.instance = hInstance;
    w.extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
    // Linked before WM_NCCREATE, so handlers find the window in its parent or the top-level list,
    // and Abandon can unlink it the same way as any other.
    Link(w);

    // Holds the position and size after the defaults are applied, so handlers do not meet
    // CW_USEDEFAULT. lpszName is how the title arrives: the default WM_NCCREATE handling stores it
    // as the window's text.
    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = link;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.x = X;
    cs.y = Y;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;

    // Zero refuses the window. A procedure that passes the message on gets TRUE from
    // DefWindowProcW.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        Abandon(hwnd);
        return nullptr;
    }
    // Until this flag is set, the published listing and FindWindowW pass the window over.
    if (Window *created = Find(hwnd)) {
        created->created = true;
        if (!IsChildWindow(*created))
            PublishTopLevelWindows(); // a second copy must see us from now on
    }
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // Refused by WM_CREATE: no WM_DESTROY either, only WM_NCDESTROY.
        ForgetWindow(hwnd);
        Abandon(hwnd);
        return nullptr;
    }
    Window *made = Find(hwnd);
    if (!made)
        return nullptr; // destroyed while being created
    RECT client{};
    GetClientRect(hwnd, &client);
    Send(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    // Any of these messages can destroy the window, so the handle is looked up again before each
    // further step.
    if (Find(hwnd)) {
        POINT corner = ClientCornerInParent(hwnd);
        Send(hwnd, WM_MOVE, 0, MAKELPARAM(corner.x, corner.y));
    }
    if (Find(hwnd) && (dwStyle & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    WCE_TRACE(Window, "CreateWindowEx = %s", DescribeWindow(hwnd).c_str());
    // Null also when a handler destroyed the window during WM_SIZE, WM_MOVE or showing.
    return Find(hwnd) ? hwnd : nullptr;
}

// Destroys in a fixed order: owned windows, hiding, WM_DESTROY from the top down, WM_NCDESTROY
// with freeing from the bottom up, then the new listing for other copies.
BOOL WINAPI DestroyWindow(HWND hWnd)
{
    Window *w = Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A nested call from one of the window's own handlers; the outer call finishes the work.
    if (w->destroying)
        return TRUE;
    WCE_TRACE(Window, "DestroyWindow %s", DescribeWindow(hWnd).c_str());
    w->destroying = true;
    // Kept now, because the Window is freed by the time the listing is published.
    bool topLevel = !IsChildWindow(*w);
    if (topLevel)
        DestroyOwnedWindows(hWnd);
    // Destroying the owned windows ran their procedures, so the window is looked up again.
    if ((w = Find(hWnd)) && (w->style & WS_VISIBLE))
        ShowWindow(hWnd, SW_HIDE);
    SendDestroy(hWnd);
    SendNcDestroy(hWnd);
    if (topLevel)
        PublishTopLevelWindows();
    return TRUE;
}

WINAPI_END
