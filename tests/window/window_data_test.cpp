// What a window keeps: its text, its words, its geometry, and the metrics
// of the cell display.
#include "message_log.h"
#include "unit_text.h"
#include "platform_marks.h"

using test::Log;
using test::MessagesOf;
using test::React;

namespace
{

// The tests make windows through Top and Child, act on them, and check both the values the API
// returns and the messages the window's procedure received. Those messages gather in a shared log,
// so a test clears it after creating its window and before the step it examines. A test may also
// install a hook through React() to answer messages in the procedure's place. The two globals
// further down serve the subclassing test alone.
class WindowData : public test::WindowTest
{
};

// The capacity counts the terminating zero and the result does not. The 11 characters of "hello
// world" therefore need a capacity of 12; with 11, ten characters and the zero fit, and with 1
// only the zero does, so the result is 0.
TEST_F(WindowData, TextGoesThroughMessagesAndRespectsTheCapacity)
{
    HWND hwnd = Top(TEXT(""));
    Log().clear();
    ASSERT_TRUE(SetWindowTextW(hwnd, TEXT("hello world")));
    EXPECT_EQ(MessagesOf(hwnd, {WM_NCPAINT}), std::vector<UINT>{WM_SETTEXT});
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 11);
    struct Case {
        int capacity;
        int result;
        const WCHAR *text;
    };
    const Case cases[] = {{64, 11, TEXT("hello world")},
                          {12, 11, TEXT("hello world")},
                          {11, 10, TEXT("hello worl")},
                          {5, 4, TEXT("hell")},
                          {1, 0, TEXT("")}};
    for (const Case &c : cases) {
        // One element more than the largest capacity, 64, so that buffer[c.capacity] is still
        // inside the array when the test looks for the untouched '#'.
        WCHAR buffer[65];
        std::fill(std::begin(buffer), std::end(buffer), TEXT('#'));
        EXPECT_EQ(GetWindowTextW(hwnd, buffer, c.capacity), c.result) << c.capacity;
        EXPECT_TEXT_EQ(buffer, c.text) << c.capacity;
        EXPECT_EQ(buffer[c.capacity], TEXT('#')) << "wrote past the capacity " << c.capacity;
    }
    // With capacity 0 there is no room even for the terminator, so the first element has to keep
    // its '#'.
    WCHAR untouched[2] = {TEXT('#'), TEXT('#')};
    EXPECT_EQ(GetWindowTextW(hwnd, untouched, 0), 0);
    EXPECT_EQ(untouched[0], TEXT('#'));
    // A null text empties the title, so its length falls from 11 to 0.
    SetWindowTextW(hwnd, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);
}

// GetWindowTextW has to ask the window's procedure: the title given at creation is "stored", and
// the hook's "own" must come back instead.
TEST_F(WindowData, AProcedureMayKeepItsOwnText)
{
    HWND hwnd = Top(TEXT("stored"));
    React() = [](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
        // Returning false leaves a message to its usual handling; true means the hook has answered
        // it through *result.
        if (message != WM_GETTEXT)
            return false;
        auto *buffer = reinterpret_cast<WCHAR *>(lParam);
        const WCHAR own[] = TEXT("own");
        // Two limits hold: wParam is the caller's capacity in characters, and 4 is the three
        // letters of "own" with their zero. The result of 3 leaves the zero out.
        for (WPARAM i = 0; i < wParam && i < 4; ++i)
            buffer[i] = own[i];
        *result = 3;
        return true;
    };
    WCHAR buffer[16];
    EXPECT_EQ(GetWindowTextW(hwnd, buffer, 16), 3);
    EXPECT_TEXT_EQ(buffer, TEXT("own"));
}

// The window has room for two LONG_PTR values in its extra bytes, at offsets 0 and
// sizeof(LONG_PTR). They start as zero, and each set returns the value it replaced, which is why
// writing 99 over 1234 gives back 1234.
TEST_F(WindowData, ExtraBytesAndWindowFields)
{
    HWND hwnd = Top(TEXT("words"));
    EXPECT_EQ(SetWindowLongPtrW(hwnd, 0, 1234), 0);
    EXPECT_EQ(SetWindowLongPtrW(hwnd, sizeof(LONG_PTR), -5), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR)), -5);
    EXPECT_EQ(SetWindowLongPtrW(hwnd, 0, 99), 1234);
    // A stored value may itself be 0, so only the last error tells a failed read from a good one.
    // It is cleared first to show that the next call sets it.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR) + 1), 0); // would end past the bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(SetWindowLongPtrW(hwnd, 2 * sizeof(LONG_PTR), 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 77);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 77);
    // WS_POPUP is the top bit of the style, so the signed result is negative; the cast to DWORD
    // keeps the comparison unsigned.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    HWND child = Child(hwnd, 55, RECT{0, 0, 1, 1});
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_ID), 55);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(hwnd));
}

// The procedure that Subclass hands its messages to. It has to be set before the test sends
// WM_USER, since Subclass calls through it without a check.
WNDPROC g_original = nullptr;
int g_subclassed = 0;

// Counts WM_USER and passes every message on, the counted ones too, so the old procedure still
// sees and logs them.
LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        ++g_subclassed;
    return CallWindowProcW(g_original, hwnd, message, wParam, lParam);
}

// One WM_USER must show up twice: once in the counter of the new procedure and once in the log of
// the old one, which proves that the chain is complete.
TEST_F(WindowData, SubclassingReplacesTheProcedureAndChainsToTheOldOne)
{
    HWND hwnd = Top(TEXT("sub"));
    g_original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(g_original, test::LoggingProc);
    Log().clear();
    SendMessageW(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(g_subclassed, 1);
    EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_USER});
}

// The default handling of SC_CLOSE sends WM_CLOSE, and that of WM_CLOSE destroys the window. All
// of it happens inside the one SendMessageW call, so the handle is already invalid when the call
// returns.
TEST_F(WindowData, CloseDestroysAPlainWindowAndSysCloseSendsClose)
{
    HWND hwnd = Top(TEXT("closing"));
    Log().clear();
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(test::MessagesAmong(hwnd, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(hwnd));
}

// The border takes one cell on each side. A 12 by 6 window at (4, 2) thus has a client area of 10
// by 4 whose corner is at (5, 3), and its bottom edge is 2 + 6 = 8.
TEST_F(WindowData, MovingAWindowSendsSizeAndMove)
{
    HWND hwnd = Top(TEXT("moving"), WS_POPUP | WS_VISIBLE | WS_BORDER, RECT{0, 0, 10, 5});
    Log().clear();
    ASSERT_TRUE(MoveWindow(hwnd, 4, 2, 12, 6, TRUE));
    EXPECT_EQ(test::MessagesAmong(hwnd, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    LPARAM size = test::FirstLParam(hwnd, WM_SIZE);
    EXPECT_EQ(LOWORD(size), 10); // client width: 12 minus the frame
    EXPECT_EQ(HIWORD(size), 4);
    LPARAM corner = test::FirstLParam(hwnd, WM_MOVE);
    EXPECT_EQ(LOWORD(corner), 5) << "the client area's corner, inside the frame";
    EXPECT_EQ(HIWORD(corner), 3);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 8);
    POINT pt{0, 0};
    ClientToScreen(hwnd, &pt);
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 3);
    ScreenToClient(hwnd, &pt);
    EXPECT_EQ(pt.x, 0);
    // A null target means the screen, so the client point (1, 1) moves by the client corner (5, 3)
    // and its x becomes 6.
    POINT pts[1] = {{1, 1}};
    MapWindowPoints(hwnd, nullptr, pts, 1);
    EXPECT_EQ(pts[0].x, 6);
}

// WindowFromPoint passes over a disabled child and finds the window beneath, while
// ChildWindowFromPoint still returns that child. The parent sits at (0, 0) without a border, so
// (3, 3) is the same point in screen and client coordinates.
TEST_F(WindowData, DisabledChildrenAreSkippedByWindowFromPoint)
{
    HWND top = Top(TEXT("top"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 10});
    HWND child = Child(top, 1, RECT{2, 2, 6, 4});
    EXPECT_EQ(WindowFromPoint(POINT{3, 3}), child);
    EnableWindow(child, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{3, 3}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{3, 3}), child);
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_EQ(WindowFromPoint(POINT{3, 3}), top);
    HWND outside = WindowFromPoint(POINT{50, 20}); // none, or another program's
    EXPECT_NE(outside, top);
    EXPECT_NE(outside, child);
}

TEST_F(WindowData, SystemMetricsDescribeTheDevicesScreen)
{
    LINUX_ONLY("the screen and the metrics of our layer's device, at 96 pixels per inch");
    const std::pair<int, int> metrics[] = {
        {SM_CXSCREEN, 640},   {SM_CYSCREEN, 480}, {SM_CXSMICON, 16},  {SM_CYSMICON, 16},
        {SM_CXICON, 32},      {SM_CYICON, 32},    {SM_CXBORDER, 1},   {SM_CYBORDER, 1},
        {SM_CXDLGFRAME, 3},   {SM_CXEDGE, 2},     {SM_CYCAPTION, 19}, {SM_CXVSCROLL, 16},
        {SM_CXMENUCHECK, 13},
    };
    for (auto [index, value] : metrics)
        EXPECT_EQ(GetSystemMetrics(index), value) << index;
}

} // namespace
