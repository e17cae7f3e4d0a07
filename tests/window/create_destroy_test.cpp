// Creating and destroying windows: the messages and their order, failures,
// stale handles, the window tree and classes.
#include "message_log.h"
#include "unit_text.h"
#include "platform_marks.h"

#include <algorithm>
#include <vector>

using test::kLifeMessages;
using test::Log;
using test::MessagesAmong;
using test::MessagesOf;
using test::React;
using test::Seen;
using test::Sequence;

namespace
{

// Adds nothing to test::WindowTest; the empty subclass gives these tests a suite name of their
// own.
class CreateDestroy : public test::WindowTest
{
};

// The checks on the create parameters run inside the hook, while the window is being made, because
// the CREATESTRUCTW belongs to that call. What has to be judged afterwards is carried out in
// captured variables.
TEST_F(CreateDestroy, CreationMessagesArriveBeforeCreateWindowReturns)
{
    // Its address travels as the last argument of CreateWindowExW and must come back unchanged as
    // lpCreateParams; the value 42 is never looked at.
    int marker = 42;
    const CREATESTRUCTW *seen = nullptr;
    bool titleDuringCreate = false;
    React() = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT *) {
        if (message == WM_CREATE) {
            // After creation this pointer is compared with null, as proof that WM_CREATE came. It
            // must not be dereferenced then, since the structure lives no longer than the call.
            seen = reinterpret_cast<const CREATESTRUCTW *>(lParam);
            EXPECT_EQ(seen->lpCreateParams, &marker);
            EXPECT_EQ(seen->cx, 30);
            EXPECT_EQ(seen->cy, 10);
            EXPECT_TEXT_EQ(seen->lpszName, TEXT("made"));
            WCHAR text[16];
            // GetWindowTextW returns the length without the terminator, 4 for "made", so the title
            // must already be stored when WM_CREATE arrives.
            titleDuringCreate = GetWindowTextW(hwnd, text, 16) == 4 &&
                                std::basic_string<WCHAR>(text) == TEXT("made");
            EXPECT_TRUE(IsWindow(hwnd));
        }
        // False leaves the message to its normal handling; a hook that wants to answer for the
        // window sets *result and returns true.
        return false;
    };
    HWND hwnd = CreateWindowExW(0, test::LoggingClass, TEXT("made"), WS_POPUP, 2, 3, 30, 10,
                                nullptr, nullptr, nullptr, &marker);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(titleDuringCreate);
    // The style has no WS_VISIBLE, so the list ends at WM_MOVE, with no show, activation or focus
    // message.
    std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(MessagesAmong(hwnd, kLifeMessages), expected);
    // The first message logged already carries the handle that CreateWindowExW gives back later.
    EXPECT_EQ(Log().front().hwnd, hwnd);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 3);
    // GetWindowRect gives edges, not sizes: 2 + 30 = 32 here and 3 + 10 = 13 for the bottom.
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 13);
}

TEST_F(CreateDestroy, VisibleTopLevelWindowIsShownAndActivated)
{
    HWND hwnd = Top(TEXT("shown"));
    // The first four are those of a hidden window; being visible adds the last three, in the order
    // shown, activated, focused.
    std::vector<UINT> expected{WM_NCCREATE,   WM_CREATE,   WM_SIZE,    WM_MOVE,
                               WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(MessagesAmong(hwnd, kLifeMessages), expected);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
}

TEST_F(CreateDestroy, UnknownClassFails)
{
    DIFFERS_ON_WIN32("Wine reports ERROR_CLASS_DOES_NOT_EXIST");
    // Cleared first, so that the code read below can only come from the failed creation.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, TEXT("NoSuchClass"), TEXT(""), WS_POPUP, 0, 0, 1, 1, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // No window procedure may run for a class that was not found.
    EXPECT_TRUE(Log().empty());
}

TEST_F(CreateDestroy, CreateReturningMinusOneFreesTheWindowWithoutDestroy)
{
    HWND made = nullptr;
    React() = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result) {
        // Taken from each message, because CreateWindowExW returns null here and the hook is the
        // one place where the refused window's handle can be learnt.
        made = hwnd;
        if (message != WM_CREATE)
            return false;
        *result = -1;
        return true;
    };
    EXPECT_EQ(Top(TEXT("refused")), nullptr);
    // Refusing in WM_CREATE leaves out WM_SIZE and WM_MOVE as well as WM_DESTROY. WM_NCDESTROY
    // still comes, so a window procedure can release there what it set up in WM_NCCREATE.
    std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_NCDESTROY};
    EXPECT_EQ(MessagesAmong(made, kLifeMessages), expected);
    EXPECT_FALSE(IsWindow(made));
}

TEST_F(CreateDestroy, NcCreateReturningFalseSkipsCreateAndDestroy)
{
    HWND made = nullptr;
    React() = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *result) {
        made = hwnd;
        if (message != WM_NCCREATE)
            return false;
        *result = FALSE;
        return true;
    };
    EXPECT_EQ(Top(TEXT("refused")), nullptr);
    // WM_NCCREATE is refused one step earlier than in the test above, so WM_CREATE is missing too,
    // yet WM_NCDESTROY still closes the sequence.
    std::vector<UINT> expected{WM_NCCREATE, WM_NCDESTROY};
    EXPECT_EQ(MessagesOf(made), expected);
    EXPECT_FALSE(IsWindow(made));
}

TEST_F(CreateDestroy, DestroyReachesTheWindowThenChildrenAndFreesChildrenFirst)
{
    HWND parent = Top(TEXT("parent"));
    HWND first = Child(parent, 1, RECT{0, 0, 5, 1});
    HWND second = Child(parent, 2, RECT{0, 1, 5, 2});
    HWND grandchild = Child(first, 3, RECT{0, 0, 1, 1});
    // For a WS_POPUP window the parent argument names an owner, so this one is no child of
    // `parent`, but it must still go when `parent` does.
    HWND owned = CreateWindowExW(0, test::LoggingClass, TEXT("owned"), WS_POPUP, 0, 0, 5, 5, parent,
                                 nullptr, nullptr, nullptr);
    // Drops the messages of creation, so that the sequence below holds those of the destruction
    // alone.
    Log().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    // Three stages: the owned popup is finished completely; then WM_DESTROY goes down the tree,
    // each window before its children (parent, first, grandchild, second); then WM_NCDESTROY comes
    // back up, children before their parent (grandchild, first, second, parent).
    std::vector<Seen> expected{
        {owned, WM_DESTROY},        {owned, WM_NCDESTROY},    {parent, WM_DESTROY},
        {first, WM_DESTROY},        {grandchild, WM_DESTROY}, {second, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY},    {second, WM_NCDESTROY},
        {parent, WM_NCDESTROY},
    };
    EXPECT_EQ(Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND gone : {parent, first, second, grandchild, owned})
        EXPECT_FALSE(IsWindow(gone));
    // The destroyed windows must not linger as active window or focus, and there is no other
    // window left to take over.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(CreateDestroy, WindowIsStillValidDuringDestroyMessages)
{
    bool validInDestroy = false;
    bool validInNcDestroy = false;
    // IsWindow has to be asked while the messages are handled, for after DestroyWindow the answer
    // is no. Both flags start false, so a message that never arrives fails the test as well.
    React() = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message == WM_DESTROY)
            validInDestroy = IsWindow(hwnd);
        if (message == WM_NCDESTROY)
            validInNcDestroy = IsWindow(hwnd);
        return false;
    };
    DestroyWindow(Top());
    EXPECT_TRUE(validInDestroy);
    EXPECT_TRUE(validInNcDestroy);
}

TEST_F(CreateDestroy, StaleHandlesAreRecognisedAfterTheSlotIsReused)
{
    HWND old = Top(TEXT("old"));
    ASSERT_TRUE(DestroyWindow(old));
    // Made straight after the destruction, so that it can take the freed slot; its handle must
    // differ all the same, or old copies of the handle would reach the new window.
    HWND reused = Top(TEXT("new"));
    ASSERT_NE(reused, nullptr);
    EXPECT_NE(reused, old);
    EXPECT_FALSE(IsWindow(old));
    // With the log empty from here, the check at the end shows that none of the calls on the old
    // handle reached the new window's procedure.
    Log().clear();
    EXPECT_EQ(SendMessageW(old, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(old, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(old));
    // Filled beforehand, so that an empty text afterwards proves that the failing call wrote a
    // terminator and did not just leave the buffer alone.
    WCHAR text[8] = TEXT("xxxxxxx");
    EXPECT_EQ(GetWindowTextW(old, text, 8), 0);
    EXPECT_TEXT_EQ(text, TEXT(""));
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x12345678)));
}

// Values that name no window of this process, each beside a live window
// whose slot bits some of them share: the null handle's slot, which is
// never given, the last slot, never given here, a live handle with bit 0,
// a bit above 32 or another generation, a stale one.
TEST_F(CreateDestroy, HandlesOfNoWindowFailEveryCall)
{
    LINUX_ONLY("the values our layer's handles take");
    HWND live = Top(TEXT("live"));
    HWND stale = Top(TEXT("stale"));
    ASSERT_TRUE(DestroyWindow(stale));
    auto value = reinterpret_cast<uintptr_t>(live);
    // The low 16 bits hold the slot, with bit 0 clear, and the generation starts at bit 16. So
    // 0x10000 and 0x7FFF0000 are slot 0 with some generation, 0xFFFE and 0x7FFFFFFE the last slot
    // with two generations, and value + 0x10000 is the live window's slot one generation on.
    const uintptr_t cases[] = {0,
                               0x10000,
                               0x7FFF0000,
                               0xFFFE,
                               0x7FFFFFFE,
                               value | 1,
                               value | (uintptr_t{1} << 32),
                               value + 0x10000,
                               reinterpret_cast<uintptr_t>(stale)};
    for (uintptr_t c : cases) {
        SCOPED_TRACE(c);
        HWND hwnd = reinterpret_cast<HWND>(c);
        EXPECT_FALSE(IsWindow(hwnd));
        // Cleared before each call that is checked, since the one before leaves the very same
        // error code behind.
        SetLastError(0);
        EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_EQ(GetDlgCtrlID(hwnd), 0);
    }
    // The live window must come through the calls on values that resemble its handle. Its style is
    // not 0, so the zeros above do mean failure.
    EXPECT_TRUE(IsWindow(live));
    EXPECT_NE(GetWindowLongPtrW(live, GWL_STYLE), 0);
}

// Many windows at once, then all of them destroyed and as many made
// again in their slots: each handle names its own window, and only while
// it lives.
TEST_F(CreateDestroy, ThousandsOfWindowsEachHaveTheirOwnHandle)
{
    constexpr int kWindows = 3000;
    std::vector<HWND> first, second;
    HWND parent = Top(TEXT("parent"));
    // The second round runs after the first has destroyed its windows, so it draws on slots that
    // were used before. The parent lives through both.
    for (auto *made : {&first, &second}) {
        for (int i = 0; i < kWindows; ++i)
            made->push_back(Child(parent, i + 1, RECT{0, 0, 1, 1}));
        // A sample is enough: the steps of 97 visit 31 windows, from index 0 to 2910. Their ids
        // are index + 1, so a good answer is never the 0 that GetDlgCtrlID gives on failure.
        for (int i = 0; i < kWindows; i += 97) {
            ASSERT_TRUE(IsWindow((*made)[i]));
            EXPECT_EQ(GetDlgCtrlID((*made)[i]), i + 1);
        }
        for (HWND hwnd : *made)
            DestroyWindow(hwnd);
    }
    // Checked after both rounds, so a handle of the first must not have come alive again through a
    // window of the second.
    for (auto *made : {&first, &second})
        for (HWND hwnd : *made)
            ASSERT_FALSE(IsWindow(hwnd));
    // std::unique finds only neighbouring equals, hence the sort; if it returns the end, no handle
    // was given twice.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(std::unique(first.begin(), first.end()), first.end());
}

TEST_F(CreateDestroy, DestroyingAStaleHandleReportsAnInvalidHandle)
{
    DIFFERS_ON_WIN32("Wine reports ERROR_ACCESS_DENIED for a handle whose window is gone");
    HWND old = Top(TEXT("old"));
    ASSERT_TRUE(DestroyWindow(old));
    // A new window may now sit in the old one's slot, and the stale handle must still be refused,
    // not destroy it.
    ASSERT_NE(Top(TEXT("new")), nullptr);
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(old));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(CreateDestroy, ChildrenKeepCreationOrderAsTabOrder)
{
    HWND parent = Top(TEXT("parent"));
    HWND a = Child(parent, 10, RECT{0, 0, 2, 1});
    HWND b = Child(parent, 11, RECT{2, 0, 4, 1});
    HWND c = Child(parent, 12, RECT{4, 0, 6, 1});
    // A child of `b`, not of `parent`: the sibling walk from `a` to `c` below must pass it by,
    // while IsChild and GA_ROOT see through both levels.
    HWND inner = Child(b, 13, RECT{0, 0, 1, 1});
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetParent(inner), b);
    EXPECT_EQ(GetAncestor(inner, GA_ROOT), parent);
    EXPECT_TRUE(IsChild(parent, inner));
    EXPECT_FALSE(IsChild(inner, parent));
    EXPECT_EQ(GetDlgCtrlID(b), 11);
    std::vector<HWND> seen;
    // The lambda captures nothing, as a callback of the API must, so the vector reaches it through
    // the LPARAM. Returning TRUE keeps the enumeration going.
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM out) {
            reinterpret_cast<std::vector<HWND> *>(out)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // Unlike the sibling links, the enumeration goes down the tree: `inner` comes right after its
    // parent `b` and before `c`.
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, inner, c}));
    // Takes `inner` along and must close the gap between the neighbours.
    DestroyWindow(b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
}

TEST_F(CreateDestroy, PopupOwnerIsItsParentAndOverlappedWindowsGetACaption)
{
    HWND owner = Top(TEXT("owner"));
    HWND owned = CreateWindowExW(0, test::LoggingClass, TEXT("popup"), WS_POPUP, 0, 0, 5, 5, owner,
                                 nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(owned), owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    // Style 0 is WS_OVERLAPPED, so the caption bits found below were added by the creation itself.
    HWND overlapped = CreateWindowExW(0, test::LoggingClass, TEXT("plain"), 0, 0, 0, CW_USEDEFAULT,
                                      CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; comparing with the whole mask makes sure
    // that both are set, where a test for non-zero would accept one.
    EXPECT_EQ(GetWindowLongW(overlapped, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
}

TEST_F(CreateDestroy, OverlappedWindowOfDefaultSizeFillsTheScreen)
{
    DIFFERS_ON_WIN32("desktop Windows gives such a window a part of the screen (Wine three "
                     "quarters of each side)");
    HWND overlapped = CreateWindowExW(0, test::LoggingClass, TEXT("plain"), 0, 0, 0, CW_USEDEFAULT,
                                      CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(overlapped, &r);
    // Edges are subtracted, so the size is checked whatever the position.
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(CreateDestroy, FrameMakesTheClientAreaSmallerByWhatAdjustWindowRectExAdds)
{
    // Tall enough for a caption and its frame on every display.
    const int width = 40 * GetSystemMetrics(SM_CXBORDER);
    const int height = 12 * GetSystemMetrics(SM_CYCAPTION);
    for (DWORD style :
         {DWORD(WS_POPUP), DWORD(WS_POPUP | WS_BORDER), DWORD(WS_POPUP | WS_CAPTION)}) {
        HWND hwnd = Top(TEXT("framed"), style, RECT{0, 0, width, height});
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        // A bare WS_POPUP has no frame, so its client area need not be smaller than the window.
        if (style & (WS_BORDER | WS_CAPTION)) {
            EXPECT_LT(client.right, width) << std::hex << style;
            EXPECT_LT(client.bottom, height) << std::hex << style;
        }
        // The way back: the client area with the frame added must give the window's size again.
        // Sizes are compared because the frame grows outwards and moves left and top below 0.
        RECT adjusted = client;
        AdjustWindowRectEx(&adjusted, style, FALSE, 0);
        EXPECT_EQ(adjusted.right - adjusted.left, width) << std::hex << style;
        EXPECT_EQ(adjusted.bottom - adjusted.top, height) << std::hex << style;
        DestroyWindow(hwnd);
    }
}

// Each of the sixteen frames the style bits make, asked for the first
// time and then again, for a second window of that frame too: the client
// area is the window's less what AdjustWindowRectEx adds, every time.
TEST_F(CreateDestroy, EveryFrameGivesTheSameClientAreaEachTimeItIsAskedFor)
{
    LINUX_ONLY("every frame of our layer, WS_EX_DLGMODALFRAME with WS_BORDER among them");
    const int width = 40 * GetSystemMetrics(SM_CXBORDER);
    const int height = 12 * GetSystemMetrics(SM_CYCAPTION);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so these are the four combinations of two
    // bits; with the four extended styles they make the sixteen frames.
    for (DWORD frame : {DWORD(0), DWORD(WS_BORDER), DWORD(WS_DLGFRAME), DWORD(WS_CAPTION)}) {
        for (DWORD exStyle : {DWORD(0), DWORD(WS_EX_DLGMODALFRAME), DWORD(WS_EX_CLIENTEDGE),
                              DWORD(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE)}) {
            SCOPED_TRACE(testing::Message() << std::hex << frame << " " << exStyle);
            for (int window = 0; window < 2; ++window) {
                HWND hwnd = CreateWindowExW(exStyle, test::LoggingClass, TEXT(""), WS_POPUP | frame,
                                            0, 0, width, height, nullptr, nullptr,
                                            GetModuleHandleW(nullptr), nullptr);
                ASSERT_NE(hwnd, nullptr);
                // Two windows asked twice each make four answers for a frame, and all must agree
                // with AdjustWindowRectEx.
                for (int ask = 0; ask < 2; ++ask) {
                    RECT client{};
                    ASSERT_TRUE(GetClientRect(hwnd, &client));
                    RECT adjusted = client;
                    AdjustWindowRectEx(&adjusted, WS_POPUP | frame, FALSE, exStyle);
                    EXPECT_EQ(adjusted.right - adjusted.left, width);
                    EXPECT_EQ(adjusted.bottom - adjusted.top, height);
                    // Holds in both directions: the client area is as wide as the window when
                    // there is no frame, and narrower for each of the other fifteen.
                    EXPECT_EQ(client.right == width, frame == 0 && exStyle == 0);
                }
                DestroyWindow(hwnd);
            }
        }
    }
}

TEST_F(CreateDestroy, FramesAreAsThickAsTheSystemMetricsSay)
{
    LINUX_ONLY("the frame thicknesses of our layer's device");
    struct Case {
        DWORD style;
        DWORD exStyle;
        RECT client; // of a window of 100 by 60 pixels
    };
    // SM_CXBORDER 1, SM_CXDLGFRAME 3, SM_CXEDGE 2, SM_CYCAPTION 19.
    const Case cases[] = {
        {WS_POPUP, 0, RECT{0, 0, 100, 60}},
        {WS_POPUP | WS_BORDER, 0, RECT{0, 0, 98, 58}},
        {WS_POPUP | WS_DLGFRAME, 0, RECT{0, 0, 94, 54}},
        {WS_POPUP | WS_CAPTION, 0, RECT{0, 0, 94, 35}},
        {WS_POPUP, WS_EX_CLIENTEDGE, RECT{0, 0, 96, 56}},
        {WS_POPUP, WS_EX_DLGMODALFRAME, RECT{0, 0, 94, 54}},
    };
    // The sizes follow from the metrics, taken off both sides: WS_BORDER leaves 100 - 2 * 1 = 98
    // by 58, WS_DLGFRAME 100 - 2 * 3 = 94 by 54, WS_EX_CLIENTEDGE 100 - 2 * 2 = 96 by 56.
    // WS_CAPTION costs the dialog frame without a further border, and the caption once: 60 - 6 -
    // 19 = 35.
    for (const Case &c : cases) {
        HWND hwnd = CreateWindowExW(c.exStyle, test::LoggingClass, TEXT("framed"), c.style, 0, 0,
                                    100, 60, nullptr, nullptr, nullptr, nullptr);
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_TRUE(EqualRect(&client, &c.client)) << std::hex << c.style << " " << c.exStyle;
        // Starts from the expected client area, not the one just read, so AdjustWindowRectEx is
        // checked on its own: 94 by 35 with WS_CAPTION must grow to 100 by 60.
        RECT adjusted = c.client;
        AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
        EXPECT_EQ(adjusted.right - adjusted.left, 100);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 60);
        DestroyWindow(hwnd);
    }
}

TEST_F(CreateDestroy, ClassNamesIgnoreCaseAndClassesWithWindowsStay)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = test::LoggingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The logging class's name in capitals, which must count as the same class.
    wc.lpszClassName = TEXT("TESTLOGGINGWINDOW");
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), TEXT("testloggingwindow"), &info));
    EXPECT_EQ(info.lpfnWndProc, test::LoggingProc);
    // The refused registration asked for no extra bytes, so finding room for two LONG_PTR shows
    // that the first registration still stands.
    EXPECT_EQ(info.cbWndExtra, static_cast<int>(2 * sizeof(LONG_PTR)));
    HWND hwnd = CreateWindowExW(0, TEXT("testLOGGINGwindow"), TEXT(""), WS_POPUP, 0, 0, 1, 1,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    WCHAR name[64];
    EXPECT_EQ(GetClassNameW(hwnd, name, 64), 17);
    // The spelling is that of the registration, not the one the window was created with.
    EXPECT_TEXT_EQ(name, TEXT("TestLoggingWindow"));
    // A buffer of 5 takes 4 characters and the terminator; the name is cut and the count returned
    // is that of the characters copied.
    EXPECT_EQ(GetClassNameW(hwnd, name, 5), 4);
    EXPECT_TEXT_EQ(name, TEXT("Test"));
    // Refused because `hwnd` is still alive; the class must remain usable.
    EXPECT_FALSE(UnregisterClassW(test::LoggingClass, GetModuleHandleW(nullptr)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(hwnd);
}

TEST_F(CreateDestroy, ClassAtomsNameTheClass)
{
    LINUX_ONLY("our layer has no list box of its own: a class the program registers under "
               "that name takes the atom dialog templates use");
    WNDCLASSW wc{};
    wc.lpfnWndProc = test::LoggingProc;
    wc.lpszClassName = TEXT("ListBox");
    ATOM atom = RegisterClassW(&wc);
    EXPECT_EQ(atom, 0x0083); // the atom dialog templates use for list boxes
    // An atom may stand in place of the class name: MAKEINTRESOURCEW puts it into the pointer's
    // low word.
    HWND hwnd = CreateWindowExW(0, MAKEINTRESOURCEW(atom), TEXT(""), WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The window has to go first, since a class that still has windows cannot be unregistered.
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(TEXT("listbox"), nullptr));
}

// As many windows at once as a handle can name, and one more: that one
// is refused, as when a process has used up its window handles, and the
// others live on; once one of them is gone a window can be made again.
TEST_F(CreateDestroy, AWindowBeyondTheLastHandleIsRefused)
{
    LINUX_ONLY("how many windows a process may have at once is each platform's own");
    HWND parent = Top(TEXT("parent"));
    std::vector<HWND> made;
    HWND hwnd = nullptr;
    SetLastError(0);
    // The bound of 65536 ends the loop even if no creation is ever refused; `hwnd` is then not
    // null and the assertion below fails.
    while (made.size() < 0x10000) {
        // A system class, not the logging one, so these many windows do not run the logging
        // procedure.
        hwnd = CreateWindowExW(0, TEXT("static"), nullptr, WS_CHILD, 0, 0, 1, 1, parent, nullptr,
                               nullptr, nullptr);
        if (!hwnd)
            break;
        made.push_back(hwnd);
    }
    ASSERT_EQ(hwnd, nullptr) << "refused at last";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // A lower bound, not the exact number, which guards against a refusal that comes far too
    // early.
    EXPECT_GT(made.size(), 30000u);
    EXPECT_TRUE(IsWindow(made.front()));
    EXPECT_TRUE(IsWindow(made.back()));
    // Frees a single slot while the others stay taken, so the next window has just this one to go
    // into.
    ASSERT_TRUE(DestroyWindow(made.back()));
    HWND again = CreateWindowExW(0, TEXT("static"), nullptr, WS_CHILD, 0, 0, 1, 1, parent, nullptr,
                                 nullptr, nullptr);
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, made.back()) << "the freed slot's next generation";
    // Destroys the thousands of children too, which gives their handles back to whatever runs next
    // in this process.
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(made.front()));
}

} // namespace
