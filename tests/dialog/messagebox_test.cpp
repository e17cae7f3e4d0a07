// MessageBoxW: recorded always; answered IDOK at once without a display;
// with one, a modal box over its owner that Enter, Esc and the mnemonics
// answer.
#include "dialog/messagebox_log.h"
#include "dialog_test_support.h"
#include "gdi/gdi_diag.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dialog_test;

namespace
{

// Every test starts with an empty message box history and a fresh owner at a known place. The
// owner is a plain popup, so its window runs exactly from (40,20) to (600,440), and the centring
// check further down depends on those numbers. The history lives outside the fixture, which is why
// it is cleared on both sides of a test.
class MessageBoxTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        wce::ClearMessageBoxHistory();
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"MessageBoxTestOwner";
        // Nothing unregisters the class between tests, so a later call can find it already there.
        // The result is not checked: the window only needs the class to exist.
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, u"MessageBoxTestOwner", u"Owner", WS_POPUP | WS_VISIBLE, 40, 20,
                                560, 420, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        wce::ClearMessageBoxHistory();
    }
    HWND owner = nullptr;
};

TEST_F(MessageBoxTest, WithoutADisplayRecordsAndAnswersOk)
{
    // No ScriptDisplay is alive here, so nothing could play a key; both calls have to return on
    // their own.
    EXPECT_EQ(MessageBoxW(owner, u"Cannot open file '\\HOSTS'!", u"Ferrowyn", MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDOK);
    const auto &history = wce::MessageBoxHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].owner, owner);
    EXPECT_EQ(history[0].text, u"Cannot open file '\\HOSTS'!");
    EXPECT_EQ(history[0].caption, u"Ferrowyn");
    EXPECT_EQ(history[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(history[1].owner, nullptr);
    EXPECT_EQ(history[1].text, u"");
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// What a box looked like while it was up. The box is destroyed before MessageBoxW returns, so its
// windows can only be queried from a script step. ownerEnabled starts as true so that a step that
// never ran fails the check for a disabled owner.
struct Seen {
    HWND box = nullptr;
    bool ownerEnabled = true;
    std::u16string caption;
    std::u16string text;
    bool hasOk = false, hasCancel = false, hasYes = false, hasNo = false;
    int focusId = 0;
    RECT rect{};
    HICON icon = nullptr;
};

// Call this from a script step, while the box is still waiting. MessageBoxW never hands out the
// box's handle, so the box is found as the active window.
Seen Look(HWND owner)
{
    Seen s;
    s.box = GetActiveWindow();
    s.ownerEnabled = IsWindowEnabled(owner);
    s.caption = TextOf(s.box);
    s.text = TextOf(GetDlgItem(s.box, 0xFFFF));
    s.hasOk = GetDlgItem(s.box, IDOK) != nullptr;
    s.hasCancel = GetDlgItem(s.box, IDCANCEL) != nullptr;
    s.hasYes = GetDlgItem(s.box, IDYES) != nullptr;
    s.hasNo = GetDlgItem(s.box, IDNO) != nullptr;
    s.focusId = GetDlgCtrlID(GetFocus());
    GetWindowRect(s.box, &s.rect);
    // A box without an icon has no such control, and s.icon then stays null.
    if (HWND icon = GetDlgItem(s.box, 20)) {
        s.icon = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    }
    return s;
}

TEST_F(MessageBoxTest, ModalOverItsOwnerWithCaptionTextAndOk)
{
    // Counted before the box exists, so whatever GDI objects it creates must be gone again when
    // the count is compared below.
    size_t gdiObjects = wce::gdi::LiveObjectCount();
    ScriptDisplay display;
    Seen seen;
    display.Then([&] {
        // The look comes before the key, since the key is what ends the box.
        seen = Look(owner);
        Press(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxW(owner, u"Please enter a proper IP address!", u"Ferrowyn", MB_ICONERROR),
              IDOK);
    ASSERT_NE(seen.box, nullptr);
    EXPECT_NE(seen.box, owner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(seen.caption, u"Ferrowyn");
    EXPECT_EQ(seen.text, u"Please enter a proper IP address!");
    EXPECT_TRUE(seen.hasOk);
    EXPECT_FALSE(seen.hasCancel);
    EXPECT_EQ(seen.focusId, IDOK);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_HAND));
    // Centred over the owner (40,20 .. 600,440), and wide enough for the text.
    EXPECT_LE(std::abs(seen.rect.left + seen.rect.right - 640), 1);
    // The sum of two opposite edges is twice the centre, here 20 + 440 = 460. The tolerance of 1
    // covers a size that cannot be split evenly: a height of 101 centred on 230 may run from 179
    // to 280, which sums to 459.
    EXPECT_LE(std::abs(seen.rect.top + seen.rect.bottom - 460), 1);
    HDC dc = GetDC(nullptr);
    SIZE size{};
    // 33 is the length of the text in characters, without the terminating zero; it must change
    // along with the text.
    GetTextExtentPoint32W(dc, u"Please enter a proper IP address!", 33, &size);
    ReleaseDC(nullptr, dc);
    EXPECT_GE(seen.rect.right - seen.rect.left, size.cx);
    EXPECT_FALSE(IsWindow(seen.box));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), gdiObjects) << "the box leaves no GDI object behind";
    ASSERT_EQ(wce::MessageBoxHistory().size(), 1u);
    EXPECT_EQ(wce::MessageBoxHistory()[0].owner, owner);
    EXPECT_EQ(wce::MessageBoxHistory()[0].text, u"Please enter a proper IP address!");
}

TEST_F(MessageBoxTest, ButtonsAndAnswersByType)
{
    struct Case {
        const char *what;
        UINT type;
        std::function<void()> answer;
        int result;
    };
    // Each answer is played once, in a single step, so a case with two keys queues both before the
    // box sees the first. In the case where Esc is ignored, the Enter behind it has to give IDYES;
    // a box that closed on Esc would return something else.
    const Case cases[] = {
        {"OK, Enter", MB_OK, [] { Press(VK_RETURN); }, IDOK},
        {"OK, Esc", MB_OK, [] { Press(VK_ESCAPE); }, IDOK},
        {"OK, Space", MB_OK, [] { Press(VK_SPACE); }, IDOK},
        {"OK/Cancel, Esc", MB_OKCANCEL, [] { Press(VK_ESCAPE); }, IDCANCEL},
        {"OK/Cancel, Tab Enter", MB_OKCANCEL,
         [] {
             // Tab moves the focus from OK to Cancel, and Enter then presses the focused button
             // instead of the initial default.
             Press(VK_TAB);
             Press(VK_RETURN);
         },
         IDCANCEL},
        {"Yes/No, Alt+N", MB_YESNO, [] { PressWith(VK_MENU, 'N'); }, IDNO},
        {"Yes/No, plain Y", MB_YESNO, [] { Press('Y'); }, IDYES},
        {"Yes/No, Esc is ignored, then Enter", MB_YESNO,
         [] {
             Press(VK_ESCAPE);
             Press(VK_RETURN);
         },
         IDYES},
        {"Yes/No second default, Enter", MB_YESNO | MB_DEFBUTTON2, [] { Press(VK_RETURN); }, IDNO},
        {"Yes/No/Cancel, close box", MB_YESNOCANCEL,
         [] { PostMessageW(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new display for each case, so that no step left over from one case can answer the next
        // box.
        ScriptDisplay display;
        Seen seen;
        display.Then([&] {
            seen = Look(owner);
            c.answer();
        });
        EXPECT_EQ(MessageBoxW(owner, u"Sure?", u"Question", c.type), c.result);
        // The mask drops the default button flag: MB_YESNO | MB_DEFBUTTON2 is 0x104, and masked it
        // is 0x4, plain MB_YESNO.
        UINT buttons = c.type & MB_TYPEMASK;
        EXPECT_EQ(seen.hasOk, buttons == MB_OK || buttons == MB_OKCANCEL);
        EXPECT_EQ(seen.hasCancel, buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL);
        EXPECT_EQ(seen.hasYes, buttons == MB_YESNO || buttons == MB_YESNOCANCEL);
        // Shows that the box really waited and the step ran; otherwise seen would hold only its
        // initial values.
        EXPECT_EQ(display.Remaining(), 0u);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // The history is not cleared inside the loop, so it must have grown by exactly one entry per
    // case.
    EXPECT_EQ(wce::MessageBoxHistory().size(), std::size(cases));
}

TEST_F(MessageBoxTest, LongTextIsWrappedInsideTheScreen)
{
    ScriptDisplay display;
    Seen seen;
    std::u16string text;
    for (int i = 0; i < 30; ++i) {
        // Thirty times five characters give 150, with a space at the very end. The comparison
        // below expects the text back unchanged, so wrapping may not insert line breaks or trim
        // that space.
        text += u"word ";
    }
    display.Then([&] {
        seen = Look(owner);
        Press(VK_RETURN);
    });
    MessageBoxW(nullptr, text.c_str(), u"Long", MB_ICONINFORMATION);
    EXPECT_EQ(seen.text, text);
    EXPECT_GE(seen.rect.left, 0);
    EXPECT_LE(seen.rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(seen.rect.bottom - seen.rect.top, GetSystemMetrics(SM_CYCAPTION) + 3 * 13)
        << "more than one line of text";
}

} // namespace
