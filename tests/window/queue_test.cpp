// The message queue: posted against sent messages, filters, WM_QUIT,
// generated WM_PAINT, and what the loop does when it runs out of work.
#include "message_log.h"
#include "platform_marks.h"

#if !defined(_WIN32)
#include "device/device.h"
#include "window/display.h"
#endif

using test::Log;
using test::MessagesOf;
using test::React;
using test::Seen;
using test::Sequence;

namespace
{

// Runs the Win32 message calls against small windows and checks what comes out and in what order.
// The MSG filled by a peek or get shows what the queue handed over, while the log shows what
// reached a window procedure, so tests that compare the log clear it once their windows exist.
// Windows made with WS_POPUP alone stay hidden and add no WM_PAINT, which lets a test expect an
// empty queue. Expectations tied to one platform are marked at the top of their test.
class Queue : public test::WindowTest
{
};

TEST_F(Queue, SentMessagesRunAtOncePostedOnesWaitForDispatch)
{
    HWND hwnd = Top(TEXT("q"), WS_POPUP);
    Log().clear();
    // Only WM_USER is answered, with twice its wParam, so the 21 sent below must come back as 42.
    // Returning false declines every other message, including the WM_USER + 1 posted later.
    React() = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT *result) {
        if (message != WM_USER)
            return false;
        *result = static_cast<LRESULT>(wParam * 2);
        return true;
    };
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 21, 0), 42);
    EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_USER});
    Log().clear();
    ASSERT_TRUE(PostMessageW(hwnd, WM_USER + 1, 1, 2));
    // Posting only queues the message; the procedure must not have run yet.
    EXPECT_TRUE(Log().empty());
    MSG msg;
    // PM_NOREMOVE leaves the message queued, so the GetMessageW that follows finds the same one
    // instead of waiting.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    // Taking a message off the queue does not call the procedure either; only DispatchMessageW
    // does.
    EXPECT_TRUE(Log().empty());
    DispatchMessageW(&msg);
    EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_USER + 1});
}

TEST_F(Queue, FiltersPickByRangeAndWindow)
{
    HWND a = Top(TEXT("a"), WS_POPUP);
    HWND b = Top(TEXT("b"), WS_POPUP);
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(nullptr, WM_USER + 3, 0, 0);
    MSG msg;
    // The message for a was posted earlier, but the window filter has to skip it.
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // A window handle of -1 selects messages posted to the thread with a null window.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    // Both messages in this range are already gone. WM_USER + 1 is still queued but lies below it.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    // Both bounds are inclusive, so an equal minimum and maximum pick exactly one message number.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, QuitComesAfterPostedMessagesWithItsExitCode)
{
    HWND hwnd = Top(TEXT("q"), WS_POPUP);
    // Quit is requested before the post on purpose: it is held back until the posted messages have
    // been taken.
    PostQuitMessage(7);
    PostMessageW(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // WM_QUIT makes GetMessageW return FALSE, yet msg is still filled in and carries the exit code
    // 7 in wParam.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // The quit request is used up once it has been delivered.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, GetMessageOnADestroyedWindowFails)
{
    HWND hwnd = Top(TEXT("q"), WS_POPUP);
    DestroyWindow(hwnd);
    MSG msg;
    // The error result is -1, not 0, so a loop that tests only for nonzero would not stop on it.
    EXPECT_EQ(GetMessageW(&msg, hwnd, 0, 0), -1);
}

TEST_F(Queue, MessagesForADestroyedWindowAreDropped)
{
    HWND hwnd = Top(TEXT("q"), WS_POPUP);
    PostMessageW(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, PaintIsGeneratedWhenIdleParentsFirstAndOnlyUntilValidated)
{
    DIFFERS_ON_WIN32("Wine erases a window's background when it is shown, so the parent's own "
                     "WM_PAINT has nothing left to erase");
    HWND parent = Top(TEXT("p"));
    HWND child = Child(parent, 1, RECT{1, 1, 5, 3});
    // Both windows already need painting here, so this post has to overtake them.
    PostMessageW(parent, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER)); // posted messages come first
    Log().clear();
    std::vector<HWND> painted;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
        painted.push_back(msg.hwnd);
        // WM_PAINT is generated for as long as a window has an update region, so a window that is
        // never validated would keep this loop going forever.
        ASSERT_LT(painted.size(), 10u) << "WM_PAINT keeps coming";
        DispatchMessageW(&msg); // DefWindowProc validates
    }
    EXPECT_EQ(painted, (std::vector<HWND>{parent, child}));
    // The erase is sent while the paint is being dispatched, so each window's WM_ERASEBKGND
    // follows its own WM_PAINT.
    std::vector<Seen> expected{
        {parent, WM_PAINT}, {parent, WM_ERASEBKGND}, {child, WM_PAINT}, {child, WM_ERASEBKGND}};
    EXPECT_EQ(Sequence({WM_PAINT, WM_ERASEBKGND}), expected);
    InvalidateRect(child, nullptr, FALSE);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, child);
    // The paint was never stored as a message, so validating the window is enough to make it
    // vanish.
    ValidateRect(child, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Queue, AWindowFilterFindsThePaintOfItsOwnTree)
{
    DIFFERS_ON_WIN32("Wine paints the top-level window made last first, and a window filter "
                     "finds that window's own WM_PAINT only, not its children's");
    HWND first = Top(TEXT("first"));
    HWND second = Top(TEXT("second"), WS_POPUP | WS_VISIBLE, RECT{50, 0, 60, 5});
    HWND child = Child(second, 1, RECT{0, 0, 2, 2});
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, first) << "the lowest window is painted first";
    // This validates second but not its child. The window first still needs painting, so the
    // filter below has to pass over it and reach the child.
    ValidateRect(second, nullptr);
    ASSERT_TRUE(PeekMessageW(&msg, second, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, child);
    // A generated paint belongs to a window, so the filter for thread messages finds none although
    // first and child are still invalid.
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
}

TEST_F(Queue, HiddenWindowsAreNotPainted)
{
    HWND hidden = Top(TEXT("hidden"), WS_POPUP);
    InvalidateRect(hidden, nullptr, TRUE);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, BeginPaintErasesWithTheClassBrushAndReportsTheUpdate)
{
    HWND hwnd = Top(TEXT("p"), WS_POPUP | WS_VISIBLE, RECT{10, 5, 20, 8});
    // Uses up the paint due from showing the window, so the update region below comes from
    // InvalidateRect alone.
    UpdateWindow(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    ASSERT_NE(hdc, nullptr);
    EXPECT_FALSE(ps.fErase); // WM_ERASEBKGND did it
    // rcPaint is in client coordinates: 20 - 10 = 10 columns and 8 - 5 = 3 rows.
    EXPECT_EQ(ps.rcPaint.right, 10);
    EXPECT_EQ(ps.rcPaint.bottom, 3);
    EndPaint(hwnd, &ps);
}

TEST_F(Queue, TheClassBrushReachesTheCharacterDisplay)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HWND hwnd = Top(TEXT("p"), WS_POPUP | WS_VISIBLE, RECT{10, 5, 20, 8});
    UpdateWindow(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    // Surface positions are screen positions: (10, 5) is the window's top left cell, and (9, 5) is
    // just outside it on the desktop.
    EXPECT_EQ(wce::TheSurface().FilledColour(10, 5), RGB(255, 255, 255));
    EXPECT_EQ(wce::TheSurface().FilledColour(9, 5), RGB(0, 128, 128));
#endif
}

TEST_F(Queue, IdleLoopPaintsRunsHooksPresentsThenWaits)
{
    LINUX_ONLY("our layer's display and idle hooks");
#if !defined(_WIN32)
    // The loop's display feeds one key, then quits.
    test::TestDisplay display(SIZE{60, 20});
    int waits = 0;
    display.OnWait([&waits] {
        if (waits++ == 0)
            keybd_event('A', 0, 0, 0);
        else
            PostQuitMessage(3);
        return true;
    });
    wce::AttachDisplay(&display);
    // The hook lambda captures nothing, so it reaches the display through this static pointer.
    static test::TestDisplay *noted = &display;
    wce::device::AddIdleHook([] {
        if (noted)
            noted->Note("idle");
    });
    HWND hwnd = Top(TEXT("loop"));
    Log().clear();
    MSG msg;
    std::vector<UINT> got;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        got.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    // Cleared before display goes out of scope, so a later run of the hook does not touch a dead
    // object.
    noted = nullptr;
    wce::AttachDisplay(nullptr);
    // The loop does not call TranslateMessage, so the key gives no WM_CHAR.
    EXPECT_EQ(got, (std::vector<UINT>{WM_PAINT, WM_KEYDOWN}));
    // The loop goes idle twice: after the paint, when the wait supplies the key, and after the
    // key, when the wait posts the quit.
    EXPECT_EQ(display.Events(), (std::vector<std::string>{"idle", "present 60", "wait", "idle",
                                                          "present 60", "wait"}));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    (void)hwnd;
#endif
}

using QueueDeathTest = Queue;

TEST_F(QueueDeathTest, WaitingWithoutADisplayEndsTheProcessWithCodeThree)
{
    LINUX_ONLY("our layer's headless display");
    // The statement runs in a child process, so the test program outlives the exit. The text is
    // matched against the child's stderr.
    EXPECT_EXIT(
        {
            MSG msg;
            GetMessageW(&msg, nullptr, 0, 0);
        },
        ::testing::ExitedWithCode(3), "no display can give any");
}

} // namespace
