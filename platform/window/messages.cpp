// Sent and posted messages and the message loop's side of the queue.
//
// One thread owns every window, so SendMessage is a plain call of the
// window procedure.  Posted messages and input share one FIFO queue.
// Keyboard input enters it without a window, as on Windows: it goes to
// whichever window has the focus (else the active window) when it is
// looked at, so keys that arrive together follow the focus that the
// earlier ones moved (Tab between fields).  Mouse input still takes its
// window (capture, else the window under the cursor) when it arrives.
// GetMessage and PeekMessage look, in this order, at: the queue, the quit
// flag of PostQuitMessage, windows that need painting (WM_PAINT, parents
// before children).  When GetMessage (or WaitMessage) then finds nothing,
// the loop is idle: requests from other copies are served, the device's
// idle hooks run, the screen goes to the display, and the display waits
// for input.  When there is no display, or the display says no input will
// ever come, nothing could ever wake the loop again: the process ends with
// a message on stderr and exit code 3, instead of hanging.
#include "window/handles.h"

#include "device/device.h"
#include "window/display.h"
#include "window/message_names.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>

namespace wce::window
{

namespace
{

enum class Routing { ToItsWindow, ToKeyboardFocus };

struct Entry {
    MSG msg;
    Routing routing;
};

struct Queue {
    std::deque<Entry> messages;
    bool quitPending = false;
    int quitCode = 0;
};

Queue &TheQueue()
{
    static Queue queue;
    return queue;
}

DWORD Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = Now();
    GetCursorPos(&msg.pt);
    return msg;
}

bool InRange(UINT message, UINT first, UINT last)
{
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

// hWnd filters: null takes everything, (HWND)-1 only messages without a
// window, any other window its own messages and those of its descendants.
bool MatchesWindow(HWND msgWindow, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msgWindow == nullptr;
    return msgWindow && IsDescendant(filter, msgWindow);
}

enum class Removal { Keep, Remove };

bool TakeMessage(MSG *out, HWND filter, UINT first, UINT last, Removal removal)
{
    Queue &queue = TheQueue();
    for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
        MSG msg = it->msg;
        if (it->routing == Routing::ToKeyboardFocus)
            msg.hwnd = KeyboardTarget();
        if (!MatchesWindow(msg.hwnd, filter) || !InRange(msg.message, first, last))
            continue;
        *out = msg;
        if (removal == Removal::Remove) {
            queue.messages.erase(it);
            ApplyKeyMessage(*out);
        }
        return true;
    }
    if (queue.quitPending && InRange(WM_QUIT, first, last)) {
        *out = Make(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        if (removal == Removal::Remove)
            queue.quitPending = false;
        return true;
    }
    HWND paint = nullptr;
    bool windowsOnly = filter != reinterpret_cast<HWND>(-1);
    if (windowsOnly && InRange(WM_PAINT, first, last) && NextWindowToPaint(&paint, filter)) {
        WCE_TRACE(Paint, "WM_PAINT for %s", DescribeWindow(paint).c_str());
        *out = Make(paint, WM_PAINT, 0, 0);
        return true;
    }
    return false;
}

// Kept out of line, so the message path itself saves no registers.
[[gnu::cold, gnu::noinline]] LRESULT NoSuchWindow()
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

[[noreturn]] void EndForLackOfInput()
{
    std::fprintf(stderr,
                 "%s: the message loop waits for input, but no display can give any: start "
                 "the program in a terminal or on a desktop (exit code 3)\n",
                 program_invocation_short_name);
    std::fflush(nullptr);
    std::exit(3);
}

// Returns when something may have arrived that the caller looks for.
void Idle(HWND filter, UINT first, UINT last)
{
    ProcessForeignRequests();
    MSG arrived;
    if (TakeMessage(&arrived, filter, first, last, Removal::Keep))
        return;
    EndStart();
    device::RunIdleHooks();
    Display *display = CurrentDisplay();
    if (!display)
        EndForLackOfInput();
    RefreshCaret();
    display->Present(TheSurface());
    if (!display->WaitForInput())
        EndForLackOfInput();
    ProcessForeignRequests();
}

} // namespace

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = Find(hwnd);
    if (!w)
        return 0;
    if (TracingMessages()) [[unlikely]]
        return CallTraced("SendMessage", w->proc, hwnd, message, wParam, lParam);
    return CallWindowProcW(w->proc, hwnd, message, wParam, lParam);
}

void PostFront(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TheQueue().messages.push_front({Make(hwnd, message, wParam, lParam), Routing::ToItsWindow});
}

void RemoveMessagesFor(HWND hwnd)
{
    auto &messages = TheQueue().messages;
    std::erase_if(messages, [hwnd](const Entry &entry) {
        return entry.routing == Routing::ToItsWindow && entry.msg.hwnd == hwnd;
    });
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TheQueue().messages.push_back({Make(hwnd, message, wParam, lParam), Routing::ToItsWindow});
}

void PostKeyboardInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    TheQueue().messages.push_back(
        {Make(nullptr, message, wParam, lParam), Routing::ToKeyboardFocus});
}

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam)
{
    if (!lpPrevWndFunc)
        return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // The one message path every notification takes: the window is looked
    // up once, and its procedure called straight away.
    Window *w = Find(hWnd);
    if (!w)
        return NoSuchWindow();
    if (TracingMessages()) [[unlikely]]
        return CallTraced("SendMessage", w->proc, hWnd, Msg, wParam, lParam);
    return CallWindowProcW(w->proc, hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd && !Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (TracingMessages())
        PrintMessage("PostMessage", hWnd, Msg, wParam, lParam);
    PostInput(hWnd, Msg, wParam, lParam);
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode)
{
    TheQueue().quitPending = true;
    TheQueue().quitCode = nExitCode;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg)
{
    if (!lpMsg)
        return FALSE;
    ProcessForeignRequests();
    Removal removal = (wRemoveMsg & PM_REMOVE) ? Removal::Remove : Removal::Keep;
    return TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, removal);
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg)
        return -1;
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !Find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    while (!TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, Removal::Remove))
        Idle(hWnd, wMsgFilterMin, wMsgFilterMax);
    return lpMsg->message != WM_QUIT;
}

BOOL WINAPI WaitMessage(void)
{
    MSG msg;
    if (!TakeMessage(&msg, nullptr, 0, 0, Removal::Keep))
        Idle(nullptr, 0, 0);
    return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG *lpMsg)
{
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    Window *w = Find(lpMsg->hwnd);
    if (!w)
        return 0;
    if (TracingMessages()) [[unlikely]]
        return CallTraced("DispatchMessage", w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam,
                          lpMsg->lParam);
    return CallWindowProcW(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

WINAPI_END
