// The window system's remembered answers, at their boundaries and after
// each change that must end them: GetDlgItem's last answers (a child's id
// or style set, a child destroyed and another made with its id), and
// InvalidateRect's whole pending client area (the window resized or its
// frame changed while the update waits, or changed but for its client
// area's size, an erase asked for the first time, the update painted, a
// child made), and the client area each window keeps (its rectangle,
// style or extended style set).
#include "message_log.h"
#include "platform_marks.h"

namespace
{

class FastPath : public test::WindowTest
{
  protected:
    RECT Update(HWND hwnd)
    {
        RECT r{-1, -1, -1, -1};
        GetUpdateRect(hwnd, &r, FALSE);
        return r;
    }
};

void ExpectRect(const RECT &r, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST_F(FastPath, GetDlgItemFollowsAnIdSetOnAChild)
{
    HWND top = Top();
    HWND a = Child(top, 5, RECT{0, 0, 4, 1});
    HWND b = Child(top, 6, RECT{0, 1, 4, 2});
    ASSERT_EQ(GetDlgItem(top, 5), a);
    ASSERT_EQ(GetDlgItem(top, 6), b);
    SetWindowLongPtrW(a, GWLP_ID, 7);
    EXPECT_EQ(GetDlgItem(top, 5), nullptr);
    EXPECT_EQ(GetDlgItem(top, 7), a);
    // Two children with one id: the first in z-order is the answer.
    SetWindowLongPtrW(b, GWLP_ID, 7);
    EXPECT_EQ(GetDlgItem(top, 7), a);
    SetWindowLongPtrW(a, GWLP_ID, 8);
    EXPECT_EQ(GetDlgItem(top, 7), b);
}

// Only a child window counts, and WS_CHILD is its style's to say: a
// window whose style loses it is found no longer (our layer keeps the
// parent's list; Windows does not support the change at all).
TEST_F(FastPath, GetDlgItemFollowsAStyleSetOnAChild)
{
    LINUX_ONLY("Windows keeps a child whose WS_CHILD is cleared among its parent's children");
    HWND top = Top();
    HWND a = Child(top, 5, RECT{0, 0, 4, 1});
    ASSERT_EQ(GetDlgItem(top, 5), a);
    LONG style = GetWindowLongW(a, GWL_STYLE);
    SetWindowLongW(a, GWL_STYLE, style & ~WS_CHILD);
    EXPECT_EQ(GetDlgItem(top, 5), nullptr);
    SetWindowLongW(a, GWL_STYLE, style);
    EXPECT_EQ(GetDlgItem(top, 5), a);
}

TEST_F(FastPath, GetDlgItemFindsTheChildMadeAgainWithTheSameId)
{
    HWND top = Top();
    HWND first = Child(top, 5, RECT{0, 0, 4, 1});
    ASSERT_EQ(GetDlgItem(top, 5), first);
    DestroyWindow(first);
    EXPECT_EQ(GetDlgItem(top, 5), nullptr);
    HWND again = Child(top, 5, RECT{0, 0, 4, 1});
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(GetDlgItem(top, 5), again);
    // Made again without anyone asking in between.
    DestroyWindow(again);
    HWND third = Child(top, 5, RECT{0, 0, 4, 1});
    EXPECT_EQ(GetDlgItem(top, 5), third);
}

// More questions than answers kept, in turn, of two parents, ids alike
// in their last bits among them: every answer is the window's own, none
// another parent's or another id's.
TEST_F(FastPath, GetDlgItemAnswersEachParentAndIdOfManyInTurn)
{
    HWND tops[2] = {Top(), Top()};
    const int ids[] = {100, 101, 102, 103, 104, 105, 108, 116, 1124, 1132};
    constexpr int kIds = sizeof(ids) / sizeof(ids[0]);
    HWND children[2][kIds];
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < kIds; ++i)
            children[t][i] = Child(tops[t], ids[i], RECT{0, i, 4, i + 1});
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kIds; ++i)
            for (int t = 0; t < 2; ++t)
                EXPECT_EQ(GetDlgItem(tops[t], ids[i]), children[t][i])
                    << "round " << round << ", id " << ids[i] << ", parent " << t;
    // The same id of each parent, and ids alike in their last bits, asked
    // one right after the other.
    for (int round = 0; round < 2; ++round)
        for (int i : {0, 6, 4, 7, 8}) // 100, 108, 104, 116, 1124
            for (int t = 0; t < 2; ++t)
                EXPECT_EQ(GetDlgItem(tops[t], ids[i]), children[t][i])
                    << "again, id " << ids[i] << ", parent " << t;
    EXPECT_EQ(GetDlgItem(tops[0], 99), nullptr);
    EXPECT_EQ(GetDlgItem(nullptr, 100), nullptr);
}

// A hidden window is not redrawn when it is moved or sized, so its
// pending update stays as it was until it is invalidated again.
TEST_F(FastPath, InvalidateRectCoversTheClientAreaAfterAResizeWhileAnUpdateIsPending)
{
    LINUX_ONLY("Windows keeps no update area for a hidden window");
    HWND hwnd = Top(TEXT("t"), WS_POPUP, RECT{0, 0, 20, 10});
    InvalidateRect(hwnd, nullptr, TRUE);
    ExpectRect(Update(hwnd), 0, 0, 20, 10);
    InvalidateRect(hwnd, nullptr, TRUE); // the whole area pending, kept
    SetWindowPos(hwnd, nullptr, 0, 0, 30, 14, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    ExpectRect(Update(hwnd), 0, 0, 30, 14);
    // Narrower and taller: the same area, grown where it grew.
    SetWindowPos(hwnd, nullptr, 0, 0, 10, 20, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    ExpectRect(Update(hwnd), 0, 0, 30, 20);
    // Painted, then invalidated: the whole new area and nothing more.
    ValidateRect(hwnd, nullptr);
    InvalidateRect(hwnd, nullptr, TRUE);
    ExpectRect(Update(hwnd), 0, 0, 10, 20);
}

// While a whole client area waits for its paint, changes that leave the
// client area's size as it is (a move, a style bit outside the frame, a
// frame swapped for one as thick, a resize undone) leave the update
// covering it; each change is followed by an invalidation of the whole.
TEST_F(FastPath, InvalidateRectKeepsCoveringAClientAreaOfTheSameSizeWhileAnUpdateIsPending)
{
    LINUX_ONLY("Windows keeps no update area for a hidden window and moves the client area of "
               "a frame set only at SWP_FRAMECHANGED");
    HWND hwnd = CreateWindowExW(0, test::LoggingClass, TEXT(""), WS_POPUP | WS_DLGFRAME, 0, 0, 40,
                                30, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    struct Step {
        const char *what;
        void (*change)(HWND);
    } steps[] = {
        {"moved", [](HWND h) { SetWindowPos(h, nullptr, 5, 7, 0, 0, SWP_NOZORDER | SWP_NOSIZE); }},
        {"a style bit outside the frame",
         [](HWND h) { SetWindowLongW(h, GWL_STYLE, GetWindowLongW(h, GWL_STYLE) | WS_TABSTOP); }},
        {"the frame swapped for one as thick",
         [](HWND h) {
             SetWindowLongW(h, GWL_STYLE, GetWindowLongW(h, GWL_STYLE) & ~WS_DLGFRAME);
             SetWindowLongW(h, GWL_EXSTYLE, WS_EX_DLGMODALFRAME);
         }},
        {"grown and shrunk back",
         [](HWND h) {
             SetWindowPos(h, nullptr, 0, 0, 60, 50, SWP_NOZORDER | SWP_NOMOVE);
             SetWindowPos(h, nullptr, 0, 0, 40, 30, SWP_NOZORDER | SWP_NOMOVE);
         }},
        {"grown, invalidated, shrunk back",
         [](HWND h) {
             SetWindowPos(h, nullptr, 0, 0, 60, 50, SWP_NOZORDER | SWP_NOMOVE);
             InvalidateRect(h, nullptr, TRUE);
             SetWindowPos(h, nullptr, 0, 0, 40, 30, SWP_NOZORDER | SWP_NOMOVE);
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ValidateRect(hwnd, nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT before = Update(hwnd);
        step.change(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT client{};
        GetClientRect(hwnd, &client);
        RECT update = Update(hwnd);
        EXPECT_LE(update.left, 0);
        EXPECT_LE(update.top, 0);
        EXPECT_GE(update.right, client.right);
        EXPECT_GE(update.bottom, client.bottom);
        EXPECT_GE(update.right, before.right);
        EXPECT_GE(update.bottom, before.bottom);
        // Painted, then invalidated: the client area it has, exactly.
        ValidateRect(hwnd, nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
        ExpectRect(Update(hwnd), 0, 0, client.right, client.bottom);
    }
    DestroyWindow(hwnd);
}

// A frame set on a window moves its client area without a resize: the
// update is of the client area the window has now.
TEST_F(FastPath, InvalidateRectCoversTheClientAreaAfterAFrameChangeWhileAnUpdateIsPending)
{
    LINUX_ONLY("Windows moves the client area of a frame set only at SWP_FRAMECHANGED");
    struct Case {
        const char *what;
        DWORD style, exStyle;
    } cases[] = {
        {"border taken away", WS_POPUP, 0},
        {"client edge taken away", WS_POPUP | WS_BORDER, 0},
    };
    for (const Case &c : cases) {
        HWND hwnd =
            CreateWindowExW(WS_EX_CLIENTEDGE, test::LoggingClass, TEXT(""), WS_POPUP | WS_BORDER, 0,
                            0, 20, 10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        RECT before{};
        GetClientRect(hwnd, &before);
        InvalidateRect(hwnd, nullptr, TRUE);
        InvalidateRect(hwnd, nullptr, TRUE);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(c.style));
        SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(c.exStyle));
        RECT after{};
        GetClientRect(hwnd, &after);
        ASSERT_GT(after.right, before.right) << c.what;
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT update = Update(hwnd);
        EXPECT_EQ(update.right, after.right) << c.what;
        EXPECT_EQ(update.bottom, after.bottom) << c.what;
        DestroyWindow(hwnd);
    }
}

// Between two invalidations of a whole client area, what makes the second
// one more than the first was: an erase the first did not ask for, the
// area painted (validated), a child made over it.
TEST_F(FastPath, InvalidateRectAgainAddsWhatTheWaitingUpdateLacks)
{
    HWND hwnd = Top(TEXT("t"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 10});
    RECT client{};
    GetClientRect(hwnd, &client);

    ValidateRect(hwnd, nullptr);
    InvalidateRect(hwnd, nullptr, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
    test::Log().clear();
    RECT r{};
    GetUpdateRect(hwnd, &r, TRUE);
    EXPECT_TRUE(test::MessagesAmong(hwnd, {WM_ERASEBKGND}).empty()) << "no erase asked for";
    InvalidateRect(hwnd, nullptr, TRUE);
    GetUpdateRect(hwnd, &r, TRUE);
    EXPECT_EQ(test::MessagesAmong(hwnd, {WM_ERASEBKGND}).size(), 1u) << "the erase asked for last";

    InvalidateRect(hwnd, nullptr, TRUE);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
    InvalidateRect(hwnd, nullptr, TRUE);
    ExpectRect(Update(hwnd), 0, 0, client.right, client.bottom);

    HWND child = Child(hwnd, 5, RECT{2, 2, 8, 6});
    ValidateRect(child, nullptr);
    ASSERT_FALSE(GetUpdateRect(child, &r, FALSE));
    InvalidateRect(hwnd, nullptr, TRUE);
    RECT childClient{};
    GetClientRect(child, &childClient);
    ExpectRect(Update(child), 0, 0, childClient.right, childClient.bottom);
}

// The client area a window keeps is worked out again by each change of
// what it is made of: a resize (a move alone changes nothing), a frame
// style set or cleared, an extended style set or cleared, in any order;
// each time it is the window's rectangle less what AdjustWindowRectEx adds.
TEST_F(FastPath, GetClientRectFollowsEachChangeOfTheRectangleAndTheFrame)
{
    LINUX_ONLY("Windows moves the client area of a frame set only at SWP_FRAMECHANGED");
    HWND top = Top(TEXT("t"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 120});
    HWND hwnd = Child(top, 5, RECT{10, 10, 90, 50}, WS_CHILD | WS_VISIBLE | WS_BORDER);
    struct Case {
        const char *what;
        RECT rect; // in the parent's client area, as SetWindowPos takes it
        DWORD frame, exStyle;
    } cases[] = {
        {"as made", {10, 10, 90, 50}, WS_BORDER, 0},
        {"resized", {10, 10, 70, 30}, WS_BORDER, 0},
        {"moved only", {20, 30, 80, 50}, WS_BORDER, 0},
        {"client edge set", {20, 30, 80, 50}, WS_BORDER, WS_EX_CLIENTEDGE},
        {"border cleared", {20, 30, 80, 50}, 0, WS_EX_CLIENTEDGE},
        {"caption set, taller", {20, 30, 80, 90}, WS_CAPTION, WS_EX_CLIENTEDGE},
        {"resized with its caption", {0, 0, 150, 100}, WS_CAPTION, WS_EX_CLIENTEDGE},
        {"modal frame set, edge cleared", {0, 0, 150, 100}, WS_CAPTION, WS_EX_DLGMODALFRAME},
        {"no frame at all", {0, 0, 150, 100}, 0, 0},
        {"resized without one", {0, 0, 40, 16}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetWindowPos(hwnd, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                     c.rect.bottom - c.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        DWORD style = WS_CHILD | WS_VISIBLE | c.frame;
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
        SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(c.exStyle));
        RECT client{-1, -1, -1, -1};
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        RECT adjusted = client;
        AdjustWindowRectEx(&adjusted, style, FALSE, c.exStyle);
        EXPECT_EQ(adjusted.right - adjusted.left, c.rect.right - c.rect.left);
        EXPECT_EQ(adjusted.bottom - adjusted.top, c.rect.bottom - c.rect.top);
        // The screen's client rectangle agrees with it.
        POINT corner{0, 0}, end{client.right, client.bottom};
        ClientToScreen(hwnd, &corner);
        ClientToScreen(hwnd, &end);
        RECT window{};
        GetWindowRect(hwnd, &window);
        EXPECT_EQ(corner.x - window.left, (window.right - window.left - client.right) / 2);
        EXPECT_EQ(end.y - corner.y, client.bottom);
    }
}

} // namespace
