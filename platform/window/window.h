/*
 * window.h - the window system's own view of a window, shared by the files
 * of platform/window/.  GDI learns a window's place on the screen from
 * PlaceOnScreen; controls and the dialog manager use the Win32 API only
 * (and system_class.h).
 *
 * Handles: a window handle packs a slot index and that slot's generation,
 * so a handle kept after DestroyWindow is recognised as stale even when
 * the slot is used again.  Handles with the foreign bit name a window of
 * another process on the same device (see directory.h).
 *
 * Geometry: every rectangle is in cells.  A window's rectangle is kept
 * relative to its parent's client area (top-level windows: the screen).
 * WS_BORDER gives a frame of one cell on every side; WS_CAPTION (which
 * includes WS_BORDER) adds one caption row below the top frame line.  A
 * bordered window less than three rows high (a one-line edit field) has
 * no room for a top and bottom line: its frame is a cell on either side.
 */
#ifndef WCE_WINDOW_WINDOW_H
#define WCE_WINDOW_WINDOW_H

#include <windows.h>

#include "gdi/dc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wce::window
{

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    WNDCLASSW info{};
    std::vector<uint8_t> classExtra;
    int windowCount = 0;
};

struct Window {
    HWND handle = nullptr;
    WindowClass *windowClass = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;      // child windows only
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // z-order, top first: creation order
    RECT rect{};                // relative to the parent's client area
    // The client area at the window's own origin, as GetClientRect gives
    // it: worked out again by every writer of rect, style and exStyle
    // (SetRect, SetStyle, SetExStyle), so that it is only read.
    RECT client{};
    HINSTANCE instance = nullptr;
    UINT_PTR id = 0;
    std::u16string text;
    std::vector<uint8_t> extra;
    LONG_PTR userData = 0;

    bool destroying = false;
    bool created = false; // WM_NCCREATE accepted

    // Painting: the update area as one rectangle in client coordinates.
    bool needsPaint = false;
    bool needsErase = false;
    bool needsFramePaint = false;
    RECT update{};
    // Set when InvalidateRect made the update the whole client area of the
    // window as it was then; BeginPaint and ValidateRect end it, and so
    // does a change of the client area's size (MeasureClient).
    bool wholePending = false;
};

constexpr uintptr_t ForeignBit = 0x80000000u;

// The table of this process's windows (handles.cpp keeps it), a slot for
// each value of a handle's bits 1 to 15; slot 0 is never given, so the
// null handle finds no window in it.  Find is here, inline, because every
// call of the API starts with it.  (The slots' generations are kept
// apart, in handles.cpp: a slot of two words is found by a shift.)
struct WindowSlot {
    std::unique_ptr<Window> window;
    uintptr_t live = 0; // the handle of the window in the slot, 0 while free
};

constexpr size_t WindowSlotCount = 0x8000;

// Constant-initialised, so no call pays for a guard of its first use; the
// pages of slots never given are never touched.
inline constinit WindowSlot windowSlots[WindowSlotCount];

// The window of a handle of this process, or null for a stale, foreign or
// invalid handle.  Every value of the bits that pick the slot names one,
// so it needs no bound, and one comparison with the slot's live handle
// decides: no live handle is 0, or has bit 0, the foreign bit or bits
// above 32 set, or another generation.
inline Window *Find(HWND hwnd)
{
    auto value = reinterpret_cast<uintptr_t>(hwnd);
    WindowSlot &slot = windowSlots[(value & 0xFFFF) >> 1];
    if (slot.live != value)
        return nullptr;
    return slot.window.get();
}
bool IsForeign(HWND hwnd);

// The writers of what GetDlgItem looks at (tree.cpp, beside the answers
// it keeps): a window's id and style are set, and a child is added to or
// taken from its parent's list, only through these.
void SetId(Window &w, UINT_PTR id);
void SetStyle(Window &w, DWORD style);
// The other writers of what the client area is made of (geometry.cpp).
void SetExStyle(Window &w, DWORD exStyle);
void SetRect(Window &w, const RECT &rect);
void MeasureClient(Window &w);
void AddChild(Window &parent, HWND child);
void RemoveChild(Window &parent, HWND child);

// Top-level windows of this process, top of the z-order first.
const std::vector<HWND> &TopLevelWindows();
void BringToTop(HWND hwnd);

// Ancestors: the top-level window a window belongs to (itself if top-level).
HWND RootOf(HWND hwnd);
bool IsDescendant(HWND ancestor, HWND hwnd); // true also for hwnd == ancestor
inline bool IsChildWindow(const Window &w)
{
    return (w.style & WS_CHILD) != 0;
}

// Geometry in screen cells.
RECT WindowRectOnScreen(const Window &w);
RECT ClientRectOnScreen(const Window &w);
// The client area's size, as GetClientRect gives it (origin 0, 0).
inline RECT ClientSize(const Window &w)
{
    return w.client;
}
// Where WM_MOVE says a window is: its client area's top left corner, in
// its parent's client coordinates (the screen's for a top-level window).
POINT ClientCornerInParent(HWND hwnd);
// The thickness of the frame on each side, caption included, for a window
// of those styles.
RECT FrameInsets(DWORD style, DWORD exStyle);
// The caption bar on the screen (empty without WS_CAPTION), the line
// under it left out.
RECT CaptionRect(const Window &w);
// Visible: WS_VISIBLE on the window and every ancestor.
bool IsShown(const Window &w);
// Where a DC of the window draws and what covers it there: inside every
// ancestor's client area, not under a top-level window higher in the
// z-order, not under children when the window has WS_CLIPCHILDREN or
// under earlier siblings when it has WS_CLIPSIBLINGS (gdi::WindowPlacer).
void PlaceOnScreen(HWND hwnd, gdi::DcArea area, gdi::WindowPlace *place);

// The deepest shown window at a screen point (disabled ones included),
// searching top-level windows in z-order; null over the desktop.
HWND HitTest(POINT screen);
// WM_NCHITTEST's answer for a screen point: HTCLIENT, HTCAPTION, HTCLOSE
// (the close box) or HTNOWHERE (outside, or on the frame line).
LRESULT NonClientHit(const Window &w, POINT screen);

// Painting (paint.cpp).
void InvalidateScreenArea(const RECT &screenRect);
void InvalidateTree(HWND hwnd); // the window, its frame and all its children
// The next window needing WM_PAINT, within one window's tree or anywhere (null).
bool NextWindowToPaint(HWND *out, HWND within);
void RepaintEverything();
void PaintFrame(HWND hwnd);

// Messages (messages.cpp).
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostFront(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Keyboard input: its window is chosen when it leaves the queue.
void PostKeyboardInput(UINT message, WPARAM wParam, LPARAM lParam);
void RemoveMessagesFor(HWND hwnd);

// Focus and activation (focus.cpp) after a window went away or was hidden.
void ForgetWindow(HWND hwnd);

// The caret's place on the screen after windows moved (caret.cpp).
void RefreshCaret();

// Key state (input.cpp): a key message left the queue.
void ApplyKeyMessage(const MSG &msg);
// Where keyboard input goes now: the focus, else the active window.
HWND KeyboardTarget();

// The cross-process window directory (directory.cpp).
void PublishTopLevelWindows();
void ProcessForeignRequests();
void EndStart();
// What SetForegroundWindow activates: the window itself, or (its handle
// or'd with 1) the window it owns that was active last.
enum class ForegroundOf { Window, LastActiveOwned };
BOOL RequestForeignForeground(HWND foreign, ForegroundOf what);
bool ForeignWindowAlive(HWND foreign);

} // namespace wce::window

#endif
