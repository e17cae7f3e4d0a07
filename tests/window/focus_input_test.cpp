// Focus, activation and the routing of keyboard and mouse input.
#include "message_log.h"

#include "platform_marks.h"
#if defined(_WIN32)
#include <windowsx.h>
#else
#include "window/display.h"
#include "window/input.h"
#endif

using test::Log;
using test::MessagesOf;
using test::React;
using test::Seen;
using test::Sequence;

namespace
{

// Drives the window system through queued keyboard and mouse input and through direct focus and
// activation calls, then checks the messages that the logging window procedure left in the shared
// log. Key and Click feed input in, and Pump takes it out of the queue and dispatches it, so a
// test queues input, pumps, and then reads the log. Creating windows also logs messages, which is
// why tests clear the log between their setup and the action they check. Calls such as SetFocus
// and SetActiveWindow send their messages directly, and those tests read the log without pumping.
class FocusInput : public test::WindowTest
{
  protected:
    // Retrieves, translates and dispatches what is queued; returns the
    // messages in the order they left the queue.
    std::vector<test::Logged> Pump()
    {
        std::vector<test::Logged> got;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_PAINT) {
                // WM_PAINT comes back for as long as the window has an update area. It is skipped
                // here without being dispatched, so without this validation the loop would never
                // run out of messages.
                ValidateRect(msg.hwnd, nullptr);
                continue;
            }
            got.push_back(test::Logged{msg.hwnd, msg.message, msg.wParam, msg.lParam});
            // Translation posts the character as a message of its own, which a later turn of this
            // loop retrieves ahead of input still waiting. That is how WM_CHAR lands between a
            // key's press and its release even when both were queued beforehand.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return got;
    }

    // Our layer's mouse_event takes absolute positions in screen pixels; a
    // real one takes them in 65536ths of the screen, so there the pointer
    // is placed directly.
    void Click(int x, int y)
    {
#if defined(_WIN32)
        SetCursorPos(x, y);
#else
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, x, y, 0, 0);
#endif
        // With no MOUSEEVENTF_MOVE flag the zeros are not a position: the button goes down and up
        // wherever the pointer was just placed.
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }

    void Key(BYTE vk, DWORD flags = 0)
    {
        keybd_event(vk, 0, flags, 0);
    }
};

TEST_F(FocusInput, SetFocusTellsTheOldWindowThenTheNewOne)
{
    HWND top = Top(TEXT("top"));
    HWND a = Child(top, 1, RECT{0, 0, 4, 1});
    HWND b = Child(top, 2, RECT{0, 1, 4, 2});
    // SetFocus returns the window that had the focus before. The top window got it when it was
    // created visible and active, and making the children did not move it.
    EXPECT_EQ(SetFocus(a), top);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    // A desktop also tells both of the input method's context.
    std::vector<test::Logged> focus;
    for (const test::Logged &entry : Log())
        if (entry.message == WM_KILLFOCUS || entry.message == WM_SETFOCUS)
            focus.push_back(entry);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].hwnd, a);
    EXPECT_EQ(focus[0].message, static_cast<UINT>(WM_KILLFOCUS));
    // Each message names the other window: WM_KILLFOCUS carries the one gaining the focus,
    // WM_SETFOCUS the one losing it.
    EXPECT_EQ(focus[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(focus[1].hwnd, b);
    EXPECT_EQ(focus[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(focus[1].wParam, reinterpret_cast<WPARAM>(a));
}

TEST_F(FocusInput, ActivationMovesBetweenTopLevelWindows)
{
    HWND first = Top(TEXT("first"));
    HWND second = Top(TEXT("second"));
    EXPECT_EQ(GetActiveWindow(), second);
    Log().clear();
    EXPECT_EQ(SetActiveWindow(first), second);
    // The old window hears of its deactivation before the new one is activated, and the focus
    // follows after both.
    std::vector<Seen> expected{
        {second, WM_ACTIVATE}, {first, WM_ACTIVATE}, {second, WM_KILLFOCUS}, {first, WM_SETFOCUS}};
    EXPECT_EQ(Sequence({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}), expected);
    EXPECT_EQ(LOWORD(Log()[0].wParam), WA_INACTIVE);
    EXPECT_EQ(GetForegroundWindow(), first);
}

TEST_F(FocusInput, ActivationBringsTheWindowToTheTop)
{
    DIFFERS_ON_WIN32("Wine's SetActiveWindow leaves the window where it stands among the others");
    HWND first = Top(TEXT("first"));
    HWND second = Top(TEXT("second"));
    SetActiveWindow(first);
    // Above the other (a desktop also has windows of other programs, some
    // of them always on top).
    HWND below = first;
    // Walks down the z-order from the first window. If the second stands above it, the walk ends
    // at null and the check below fails.
    while (below && below != second)
        below = GetWindow(below, GW_HWNDNEXT);
    EXPECT_EQ(below, second);
}

TEST_F(FocusInput, HidingOrDestroyingTheFocusedChildGivesTheFocusToItsParent)
{
    DIFFERS_ON_WIN32(
        "Wine leaves the focus on a child whose parent is hidden, and gives it to none when "
        "that parent is destroyed");
    HWND top = Top(TEXT("top"));
    HWND outer = Child(top, 1, RECT{0, 0, 8, 3});
    HWND inner = Child(outer, 2, RECT{0, 0, 4, 1});
    SetFocus(inner);
    Log().clear();
    // The focused window is a grandchild whose own visibility is untouched; hiding its parent is
    // enough to move the focus, past the hidden window to that window's own parent.
    ShowWindow(outer, SW_HIDE);
    EXPECT_EQ(GetFocus(), top);
    std::vector<Seen> expected{{inner, WM_KILLFOCUS}, {top, WM_SETFOCUS}};
    EXPECT_EQ(Sequence({WM_KILLFOCUS, WM_SETFOCUS}), expected);
    ShowWindow(outer, SW_SHOW);
    // The focus goes back inside first, so that destroying the outer child has a focused
    // descendant to take it from.
    SetFocus(inner);
    DestroyWindow(outer);
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(GetActiveWindow(), top);
}

// The second copy's case: the running copy's frame is hidden, and
// disabled by the modal box it owns.  The plain handle activates the frame
// itself, which takes the focus; the box stays where it is, inactive.
TEST_F(FocusInput, ForegroundOfADisabledOwnerIsTheOwnerItself)
{
    HWND frame = Top(TEXT("frame"), WS_POPUP); // hidden, as the program's frame is
    HWND other = Top(TEXT("other"));
    HWND dialog = CreateWindowExW(0, test::LoggingClass, TEXT("dialog"), WS_POPUP | WS_VISIBLE, 0,
                                  0, 5, 5, frame, nullptr, nullptr, nullptr);
    EnableWindow(frame, FALSE);
    // Makes the dialog the owned window that was active last, then leaves it for an unrelated
    // window. The plain handle must still pick the frame and not the dialog.
    SetActiveWindow(dialog);
    SetActiveWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);
    EXPECT_TRUE(SetForegroundWindow(frame));
    EXPECT_EQ(GetForegroundWindow(), frame);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), frame);
    EXPECT_TRUE(IsWindowVisible(dialog));
}

// The handle or'd with 1 (documented for Windows CE 5.0 and 6.0) brings
// the window the owner owns that was active last instead.
TEST_F(FocusInput, ForegroundOfAHandleOrdWithOneGoesToTheLastActiveOwnedWindow)
{
    DIFFERS_ON_WIN32("desktop Windows knows no handle or'd with 1: Wine refuses it as an invalid "
                     "handle and the active window stays");
    HWND frame = Top(TEXT("frame"), WS_POPUP);
    HWND other = Top(TEXT("other"));
    // For a WS_POPUP window the parent argument names an owner, so the frame owns these windows
    // without containing them.
    auto owned = [frame](const WCHAR *title) {
        return CreateWindowExW(0, test::LoggingClass, title, WS_POPUP | WS_VISIBLE, 0, 0, 5, 5,
                               frame, nullptr, nullptr, nullptr);
    };
    HWND first = owned(TEXT("first"));
    HWND second = owned(TEXT("second"));
    EnableWindow(frame, FALSE);
    // The second window was made last but the first is activated last, so an answer based on
    // creation order would be the wrong one.
    SetActiveWindow(second);
    SetActiveWindow(first);
    SetActiveWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(frame) | 1)));
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(GetFocus(), first);
}

TEST_F(FocusInput, MessageBeepTellsTheDisplay)
{
    LINUX_ONLY("counts the beeps our layer's display is told of");
#if !defined(_WIN32)
    EXPECT_TRUE(MessageBeep(MB_ICONERROR)); // no display: nothing to tell
    test::TestDisplay display;
    wce::AttachDisplay(&display);
    MessageBeep(MB_OK);
    MessageBeep(MB_ICONERROR);
    // The display is a local of this test, so it is detached before it goes out of scope. The beep
    // made before it was attached is not in its list, hence two and not three.
    wce::AttachDisplay(nullptr);
    EXPECT_EQ(display.Count("beep"), 2);
#endif
}

TEST_F(FocusInput, DestroyingTheActiveWindowActivatesItsOwner)
{
    HWND owner = Top(TEXT("owner"));
    HWND popup = CreateWindowExW(0, test::LoggingClass, TEXT("popup"), WS_POPUP | WS_VISIBLE, 0, 0,
                                 5, 5, owner, nullptr, nullptr, nullptr);
    HWND field = Child(popup, 1, RECT{0, 0, 2, 1});
    // With the focus on the popup's child, destroying the popup must move both the activation and
    // the focus to the owner.
    SetFocus(field);
    ASSERT_EQ(GetActiveWindow(), popup);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(FocusInput, KeysGoToTheFocusWindowAndTranslateToCharacters)
{
    HWND top = Top(TEXT("top"));
    HWND field = Child(top, 1, RECT{0, 0, 10, 1});
    SetFocus(field);
    Pump();
    Log().clear();
    Key('A');
    Key('A', KEYEVENTF_KEYUP);
    Key(VK_SHIFT);
    Key('1');
    Key('1', KEYEVENTF_KEYUP);
    Key(VK_SHIFT, KEYEVENTF_KEYUP);
    Key(VK_OEM_PERIOD);
    Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const auto &entry : Log())
        if (entry.hwnd == field)
            got.emplace_back(entry.message, entry.wParam);
    // Key messages carry the virtual key and WM_CHAR the character, so an unshifted 'A' key gives
    // 'a' and a shifted '1' gives '!'. Shift yields no character, and the period key is never
    // released, so the list ends with its character.
    std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, 'A'},           {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_SHIFT},
        {WM_KEYDOWN, '1'},           {WM_CHAR, '!'}, {WM_KEYUP, '1'}, {WM_KEYUP, VK_SHIFT},
        {WM_KEYDOWN, VK_OEM_PERIOD}, {WM_CHAR, '.'},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(FocusInput, AltMakesSystemKeysAndSystemCharacters)
{
    DIFFERS_ON_WIN32("Wine's DefWindowProc turns Alt+X into the keyboard menu (WM_SYSCOMMAND "
                     "SC_KEYMENU), after which the releases come as WM_KEYUP, and Alt is not in "
                     "the asynchronous key state while it is only queued");
    HWND top = Top(TEXT("top"));
    Pump();
    Log().clear();
    Key(VK_MENU);
    Key('X');
    // The asynchronous state changes as soon as the key is fed in, while GetKeyState follows the
    // messages the thread has retrieved; it changes only after the pump.
    EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0); // not yet retrieved
    Pump();
    EXPECT_NE(GetKeyState(VK_MENU) & 0x8000, 0);
    Key('X', KEYEVENTF_KEYUP);
    Key(VK_MENU, KEYEVENTF_KEYUP);
    Pump();
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
    std::vector<UINT> expected{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP};
    EXPECT_EQ(MessagesOf(top), expected);
    auto syschar = std::find_if(Log().begin(), Log().end(),
                                [](const test::Logged &e) { return e.message == WM_SYSCHAR; });
    EXPECT_EQ(syschar->wParam, static_cast<WPARAM>('x'));
    EXPECT_NE(syschar->lParam & (1 << 29), 0); // context code: Alt is down
}

TEST_F(FocusInput, CharactersOutsideTheLayoutArriveAsCharMessages)
{
    LINUX_ONLY("types through our layer's display input");
#if !defined(_WIN32)
    HWND top = Top(TEXT("top"));
    Pump();
    Log().clear();
    wce::input::TypeCharacter(u'\x00E9');
    wce::input::TypeCharacter(u'\x4E2D');
    Pump();
    // The whole list is compared, so no key press or release may accompany the characters. It is
    // an ASSERT because the log is indexed right after it.
    ASSERT_EQ(MessagesOf(top), (std::vector<UINT>{WM_CHAR, WM_CHAR}));
    EXPECT_EQ(Log()[0].wParam, 0xE9u);
    EXPECT_EQ(Log()[1].wParam, 0x4E2Du);
#endif
}

TEST_F(FocusInput, ClicksReachTheChildUnderTheCursorInClientCoordinates)
{
    HWND top = Top(TEXT("top"), WS_POPUP | WS_VISIBLE | WS_CAPTION, RECT{10, 2, 140, 90});
    HWND button = Child(top, 1, RECT{3, 4, 39, 24});
    Pump();
    Log().clear();
    // The client area starts at (10 + 3, 2 + 3 + 19) = (13, 24) and the button at (3, 4) within
    // it, so at (16, 28) on the screen. The click at (18, 28) is therefore (2, 0) in the button's
    // own coordinates.
    Click(10 + 3 + 5, 2 + 3 + 19 + 4); // frame 3, caption 19
    Pump();
    std::vector<test::Logged> clicks;
    for (const auto &e : Log())
        if (e.message == WM_LBUTTONDOWN || e.message == WM_LBUTTONUP)
            clicks.push_back(e);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].hwnd, button);
    EXPECT_EQ(GET_X_LPARAM(clicks[0].lParam), 2);
    EXPECT_EQ(GET_Y_LPARAM(clicks[0].lParam), 0);
    EXPECT_EQ(clicks[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(clicks[1].message, static_cast<UINT>(WM_LBUTTONUP));
    POINT pt{0, 0};
    ClientToScreen(button, &pt);
    EXPECT_EQ(pt.x, 10 + 3 + 3);
    EXPECT_EQ(pt.y, 2 + 3 + 19 + 4);
    // WindowFromPoint takes screen coordinates and ChildWindowFromPoint the parent's client
    // coordinates: (18, 28) less the client origin (13, 24) is (5, 4), the same spot. At (0, 0) no
    // child lies under the point, so the parent itself is the answer.
    EXPECT_EQ(WindowFromPoint(POINT{18, 28}), button);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 4}), button);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{0, 0}), top);
}

TEST_F(FocusInput, DisablingAWindowTakesTheFocusFromItsChild)
{
    DIFFERS_ON_WIN32("Wine leaves the focus on the child of a window it disables (and sends that "
                     "window WM_CANCELMODE before WM_ENABLE)");
    HWND owner = Top(TEXT("owner"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 10});
    HWND field = Child(owner, 1, RECT{0, 0, 10, 1});
    SetFocus(field);
    Log().clear();
    // EnableWindow returns whether the window was disabled before, so FALSE here means it had been
    // enabled.
    EXPECT_FALSE(EnableWindow(owner, FALSE));
    // Unlike hiding a child, this leaves the focus with no window: the parent that might have
    // taken it is the one now disabled.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(MessagesOf(owner), (std::vector<UINT>{WM_ENABLE}));
}

TEST_F(FocusInput, DisabledWindowsReceiveNoClicks)
{
    HWND owner = Top(TEXT("owner"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 10});
    HWND field = Child(owner, 1, RECT{0, 0, 10, 1});
    Pump();
    EXPECT_FALSE(EnableWindow(owner, FALSE));
    EXPECT_FALSE(IsWindowEnabled(owner));
    Log().clear();
    // The point lies in the field, which is itself still enabled; the disabled parent is what
    // keeps the click from it. The same click after enabling the owner shows that nothing else was
    // in the way.
    Click(2, 0);
    Pump();
    const std::vector<UINT> buttons{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE};
    EXPECT_TRUE(test::MessagesAmong(owner, buttons).empty());
    EXPECT_TRUE(test::MessagesAmong(field, buttons).empty());
    EXPECT_TRUE(EnableWindow(owner, TRUE));
    Click(2, 0);
    Pump();
    EXPECT_EQ(test::MessagesAmong(field, {WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(FocusInput, ClickOnAnInactiveWindowActivatesIt)
{
    HWND left = Top(TEXT("left"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 5});
    HWND right = Top(TEXT("right"), WS_POPUP | WS_VISIBLE, RECT{20, 0, 30, 5});
    ASSERT_EQ(GetActiveWindow(), right);
    Log().clear();
    Click(3, 3);
    Pump();
    EXPECT_EQ(GetActiveWindow(), left);
    // WM_MOUSEACTIVATE comes before the button messages. The default answer to it activates the
    // window and still lets the click through.
    EXPECT_EQ(test::MessagesAmong(left, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(FocusInput, CaptureTakesTheMouseWherever)
{
    HWND left = Top(TEXT("left"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 5});
    HWND right = Top(TEXT("right"), WS_POPUP | WS_VISIBLE, RECT{20, 0, 30, 5});
    SetCapture(left);
    EXPECT_EQ(GetCapture(), left);
    Pump();
    Log().clear();
    // The point is inside the right window (20 to 30 across), yet the captured left one must get
    // the click.
    Click(25, 2);
    Pump();
    EXPECT_TRUE(MessagesOf(right).empty());
    auto down = std::find_if(Log().begin(), Log().end(),
                             [](const test::Logged &e) { return e.message == WM_LBUTTONDOWN; });
    ASSERT_NE(down, Log().end());
    EXPECT_EQ(down->hwnd, left);
    // The position is relative to the capturing window and not clipped to it: its left edge is at
    // 0, so x stays 25 although the window is 10 wide.
    EXPECT_EQ(GET_X_LPARAM(down->lParam), 25);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FocusInput, CloseBoxClickClosesThroughSysCommand)
{
    HWND top =
        Top(TEXT("closable"), WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, RECT{0, 0, 200, 60});
    Pump();
    Log().clear();
    // The window is 200 wide with a frame of 3, so the caption ends at 197, and 9 further in gives
    // x = 188. Down from the top, 3 + 9 = 12 falls within the caption's 19 rows.
    Click(200 - 3 - 9, 3 + 9); // the square at the caption's end
    Pump();
    std::vector<UINT> expected{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY};
    // The same list serves as filter and as expected result, so each of these messages must come
    // exactly once and in this order. The logging procedure passes them on to DefWindowProc, which
    // turns the system command into WM_CLOSE and that into the window's destruction.
    EXPECT_EQ(test::MessagesAmong(top, expected), expected);
    EXPECT_FALSE(IsWindow(top));
}

} // namespace
