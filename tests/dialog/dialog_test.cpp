// The dialog manager through the Win32 API: dialogs made from templates
// written in the test, their keyboard interface, the modal loop, and the
// plumbing between the dialog procedure and DefDlgProc.
#include "dialog_test_support.h"
#include "unit_text.h"
#if !defined(_WIN32)
#include "gdi/gdi_diag.h"
#include "surface_probe.h"
#endif
#include "platform_marks.h"
#include "test_template.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <vector>

using namespace dialog_test;

namespace
{

// Control ids of the test dialog. TestDialog gives them to its items and the tests look controls
// up by them; the fourth button uses the system's IDCANCEL. ProbeProc adds 1000 to an id for a
// modal result, so a dialog ended by Add returns 1110.
constexpr WORD kNameLabel = 100, kName = 101, kCodeLabel = 102, kCode = 103;
constexpr WORD kAdd = 110, kRemove = 111, kDisabled = 112;

// What the dialog procedure saw, and how it answers.
struct Probe {
    // Filled before the hook runs, so it also holds the messages the hook answered itself.
    std::vector<UINT> messages;
    // Clicks alone, as pairs of control id and notification code. A command the hook answers with
    // a non-zero value never gets this far.
    std::vector<std::pair<WORD, WORD>> commands;
    std::vector<std::pair<WORD, WORD>> notifications; // every WM_COMMAND, in order
    HWND initFocus = nullptr;
    LPARAM initParam = 0;
    // The answer to WM_INITDIALOG. TRUE lets the dialog manager focus the control it proposed in
    // wParam; FALSE leaves the focus where the procedure put it.
    INT_PTR initResult = TRUE;
    // When set, a click ends the dialog with 1000 plus the id of the control; Cancel, whose id is
    // 2, gives 1002.
    bool endOnCommand = false;
    // Runs ahead of the default handling. A non-zero answer is returned as it is; zero lets
    // ProbeProc go on with its own switch. Creation already sends messages, so a hook meant to see
    // WM_INITDIALOG must be set before the dialog is made.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> hook;
};
// A dialog procedure has no argument for a test's own state, so it reaches the probe through this
// pointer. It must be set while a dialog using ProbeProc exists, as the procedure dereferences it
// without a check.
Probe *g_probe = nullptr;

// The dialog procedure of most tests: it records the message, offers it to the hook, then falls
// back to fixed answers for WM_INITDIALOG and WM_COMMAND. Anything else returns FALSE and so goes
// to the dialog manager's default handling.
INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Bound once per call. When a hook runs a nested dialog and points g_probe elsewhere for that
    // time, the outer call still works on its own probe.
    Probe &p = *g_probe;
    p.messages.push_back(message);
    if (p.hook) {
        // The value is passed on whole rather than turned into TRUE, since for the WM_CTLCOLOR
        // messages it is a brush handle.
        if (INT_PTR handled = p.hook(dialog, message, wParam, lParam)) {
            return handled;
        }
    }
    switch (message) {
    case WM_INITDIALOG:
        p.initFocus = reinterpret_cast<HWND>(wParam);
        p.initParam = lParam;
        return p.initResult;
    case WM_COMMAND:
        // Recorded ahead of the click test below, so focus and change events of the fields are
        // kept here although they never reach commands.
        p.notifications.emplace_back(LOWORD(wParam), HIWORD(wParam));
        // Fields report their own events (EN_*); only clicks count here.
        if (HIWORD(wParam) != BN_CLICKED) {
            return FALSE;
        }
        p.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (p.endOnCommand) {
            EndDialog(dialog, 1000 + LOWORD(wParam));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Describes the dialog most tests use. It is returned by value, so a test can change its copy
// before building a template from it.
Dialog TestDialog()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    Dialog d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    d.cx = 164;
    d.cy = 72;
    d.title = TEXT("Probe");
    d.face = TEXT("Tahoma");
    // The order matters: it is the order of the children, of the Tab key and of the groups. Each
    // label stands directly before its field, which is how its mnemonic finds the field. WS_GROUP
    // on the two labels starts the two groups, and the read-only test reaches the Name field by
    // its index, 1.
    d.items = {
        {kStatic, TEXT("&Name:"), kNameLabel, child | SS_LEFT | WS_GROUP, 4, 4, 40, 8},
        {kEdit, TEXT(""), kName, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 48, 4, 60, 12},
        {kStatic, TEXT("&Code:"), kCodeLabel, child | SS_LEFT | WS_GROUP, 4, 20, 40, 8},
        {kEdit, TEXT(""), kCode, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 48, 20, 60, 12},
        {kButton, TEXT("&Add"), kAdd, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 4, 40, 12},
        {kButton, TEXT("&Remove"), kRemove, child | WS_TABSTOP | BS_PUSHBUTTON, 120, 20, 40, 12},
        {kButton, TEXT("&Off"), kDisabled, child | WS_TABSTOP | WS_DISABLED, 120, 36, 40, 12},
        {kButton, TEXT("Cancel"), IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 120, 52, 40, 12},
    };
    return d;
}

// Fixture for modeless dialogs. A test adjusts the probe, calls Open, posts keys and runs Pump so
// that the dialog handles them, then looks at the probe and the controls. Windows still alive at
// the end are destroyed by TearDown.
class DialogTest : public testing::Test
{
  protected:
    void SetUp() override { g_probe = &probe; }
    // The order counts: destroying the dialog still sends messages to ProbeProc, so g_probe may be
    // cleared only after the windows are gone.
    void TearDown() override
    {
        // Some tests destroy the dialog themselves and leave the old handle in the member, hence
        // the IsWindow test.
        if (dialog && IsWindow(dialog)) {
            DestroyWindow(dialog);
        }
        if (owner && IsWindow(owner)) {
            DestroyWindow(owner);
        }
        MSG msg;
        // Empties the thread's queue, so that keys or a WM_QUIT left by one test do not reach the
        // next one's dialog.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        g_probe = nullptr;
    }

    // Creates a modeless dialog and keeps its handle for TearDown, Item and the tests.
    // WM_INITDIALOG is handled before this returns, so the probe's hook and initResult have to be
    // set beforehand. The result is null when creation fails.
    HWND Open(const Dialog &d, HWND parent = nullptr, LPARAM param = 0)
    {
        TemplateBuffer buffer(d);
        dialog = CreateDialogIndirectParamW(nullptr, buffer.Get(), parent, ProbeProc, param);
        return dialog;
    }

    // Makes a visible top-level window for dialogs to belong to. The rectangle is in screen
    // coordinates and is turned into a size: the default, 10,5 to 70,20, gives a window 60 wide
    // and 15 high. The handle is kept for TearDown, so a test should call this once.
    HWND MakeOwner(RECT rect = RECT{10, 5, 70, 20})
    {
        // A window class stays registered for the life of the process while a fixture lives for
        // one test, so the flag is static and not a member.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = TEXT("DialogTestOwner");
            RegisterClassW(&wc);
            registered = true;
        }
        owner = CreateWindowExW(0, TEXT("DialogTestOwner"), TEXT("Owner"), WS_POPUP | WS_VISIBLE,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                nullptr, nullptr, nullptr, nullptr);
        return owner;
    }

    HWND Item(WORD id) { return GetDlgItem(dialog, id); }
    // The id of whichever window of this thread has the focus. It is not tied to the fixture's
    // dialog, so it tells the fields apart while one dialog is in use.
    WORD FocusId() { return static_cast<WORD>(GetDlgCtrlID(GetFocus())); }
    // Forgets the clicks and messages so far, so that a following count of one refers to the next
    // action alone. The notifications are not touched; tests that compare those clear them
    // directly.
    void Clear()
    {
        probe.commands.clear();
        probe.messages.clear();
    }

    Probe probe;
    HWND dialog = nullptr;
    HWND owner = nullptr;
};

// The class name in lower case. Window class names are matched without regard to case, so a class
// registered as Button must compare equal to button. If the name can't be read, the zeroed buffer
// gives an empty string.
std::basic_string<WCHAR> ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    std::basic_string<WCHAR> lowered = name;
    for (auto &ch : lowered) {
        ch = static_cast<WCHAR>(std::towlower(static_cast<wint_t>(ch)));
    }
    return lowered;
}

// The control's outer rectangle in client coordinates of the dialog, the same coordinates
// MapDialogRect results are compared in.
RECT RectInDialog(HWND dialog, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // A null source window means screen coordinates. The RECT is handed over as two points, its
    // top left and bottom right corners, hence the count of 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DialogTest, ControlsFollowTheTemplate)
{
    ASSERT_TRUE(Open(TestDialog()));
    EXPECT_EQ(ClassOf(dialog), TEXT("#32770"));
    EXPECT_EQ(TextOf(dialog), TEXT("Probe"));
    const std::pair<WORD, const WCHAR *> expected[] = {
        {kNameLabel, TEXT("static")}, {kName, TEXT("edit")},     {kCodeLabel, TEXT("static")},
        {kCode, TEXT("edit")},        {kAdd, TEXT("button")},    {kRemove, TEXT("button")},
        {kDisabled, TEXT("button")},  {IDCANCEL, TEXT("button")}};
    // Walks the siblings from the first child on; GW_CHILD gives the top of the Z order, where the
    // template's first item is expected.
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const auto &[id, cls] : expected) {
        ASSERT_TRUE(child);
        EXPECT_EQ(GetDlgCtrlID(child), id) << "children stand in template order";
        EXPECT_EQ(ClassOf(child), cls);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // The walk must be used up exactly here: a child left over would be a control the template
    // does not name.
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(TextOf(Item(kRemove)), TEXT("&Remove"));
    EXPECT_FALSE(IsWindowEnabled(Item(kDisabled)));
}

// The template's cx and cy are dialog units for the client area, not for the window with its
// frame. Mapping 164 by 72 must therefore give the client rectangle itself.
TEST_F(DialogTest, DialogUnitsMapThroughTheFont)
{
    ASSERT_TRUE(Open(TestDialog()));
    RECT client;
    GetClientRect(dialog, &client);
    RECT size{0, 0, 164, 72};
    MapDialogRect(dialog, &size);
    EXPECT_TRUE(SameRect(client, size)) << client.right << "x" << client.bottom;

    // Without a dialog there is no font to scale by, so the call has to fail.
    EXPECT_FALSE(MapDialogRect(nullptr, &size));
}

// A control of a template is placed as Windows places it: its position and
// its size mapped each on its own, which can differ by a rounding from the
// rectangle MapDialogRect gives for its corners.
TEST_F(DialogTest, ControlsArePlacedByTheirPositionAndSizeEachMapped)
{
    ASSERT_TRUE(Open(TestDialog()));
    // An empty rectangle holding the position twice: after mapping, its left and top are the
    // control's place in pixels.
    RECT place{48, 20, 48, 20};
    MapDialogRect(dialog, &place);
    // Starting from the origin, the mapped right and bottom are the width and height, rounded
    // without any influence of the position.
    RECT size{0, 0, 60, 12};
    MapDialogRect(dialog, &size);
    RECT expected{place.left, place.top, place.left + size.right, place.top + size.bottom};
    EXPECT_TRUE(SameRect(RectInDialog(dialog, Item(kCode)), expected));
}

TEST_F(DialogTest, DialogUnitsOfTheDevicesFontInPixels)
{
    // Tahoma at 8 points and 96 pixels per inch: 6 by 13.
    ASSERT_TRUE(Open(TestDialog()));
    // Four units across and eight down make one average character cell, so this rectangle maps to
    // the font's base units themselves.
    RECT cell{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &cell));
    EXPECT_TRUE(SameRect(cell, RECT{0, 0, 6, 13}));
    // MapDialogRect scales each edge; the control, placed by position and
    // size (12 units high: 19.5 pixels, so 20), ends a pixel lower.
    RECT edit{48, 20, 108, 32};
    // Across, units are scaled by 6/4: 48 gives 72 and 108 gives 162. Down, by 13/8: 20 gives
    // 32.5, rounded to 33, and 32 gives exactly 52. The control below instead adds its rounded
    // height of 20 to 33 and ends at 53.
    MapDialogRect(dialog, &edit);
    EXPECT_TRUE(SameRect(edit, RECT{72, 33, 162, 52}));
    EXPECT_TRUE(SameRect(RectInDialog(dialog, Item(kCode)), RECT{72, 33, 162, 53}));
    // 164 by 72 units.
    RECT client{};
    GetClientRect(dialog, &client);
    // 164 times 6/4 is 246, and 72 times 13/8 is 117; neither needs rounding.
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 246, 117}));
}

TEST_F(DialogTest, SystemFontBaseUnits)
{
    DIFFERS_ON_WIN32("desktop Windows' system font is System, 16 high and 7 wide");
    // The device's system font's: Tahoma, 14 pixels a line (an em of 12),
    // A-Z a-z 353 pixels.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(7, 14));
}

TEST_F(DialogTest, TemplateFontGoesToDialogAndControls)
{
    ASSERT_TRUE(Open(TestDialog()));
    auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(font);
    LOGFONTW logfont{};
    ASSERT_TRUE(GetObjectW(font, sizeof(logfont), &logfont));
    EXPECT_TEXT_EQ(logfont.lfFaceName, TEXT("Tahoma"));
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // A negative height asks for the size of the characters without the internal leading. Adding
    // 36, half of the divisor, rounds to the nearest pixel: at 96 pixels per inch, (768 + 36) / 72
    // is 11, so the height is -11.
    EXPECT_EQ(logfont.lfHeight, -((8 * dpi + 36) / 72));
    // Compares handles, not descriptions: the controls share the dialog's one font object and have
    // no copies of their own.
    for (WORD id : {kNameLabel, kName, kAdd, WORD{IDCANCEL}}) {
        EXPECT_EQ(SendMessageW(Item(id), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    }
    // The dialog procedure hears of the font before WM_INITDIALOG.
    auto setFont = std::find(probe.messages.begin(), probe.messages.end(), WM_SETFONT);
    auto init = std::find(probe.messages.begin(), probe.messages.end(), WM_INITDIALOG);
    // Compares positions in the recorded messages. Had WM_SETFONT never come, find would give the
    // end of the list and the comparison would fail as well.
    EXPECT_LT(setFont - probe.messages.begin(), init - probe.messages.begin());
}

TEST_F(DialogTest, FontIsReleasedWithTheDialog)
{
    LINUX_ONLY("counts the objects of our layer's GDI");
#if !defined(_WIN32)
    // Counted before the dialog exists, so that the font made for it is part of the difference.
    size_t before = wce::gdi::LiveObjectCount();
    ASSERT_TRUE(Open(TestDialog()));
    Pump(dialog);
    EXPECT_GT(wce::gdi::LiveObjectCount(), before);
    DestroyWindow(dialog);
    // Needs no further pumping: DestroyWindow delivers its messages before it returns, so the
    // objects must be gone by now.
    EXPECT_EQ(wce::gdi::LiveObjectCount(), before);
#endif
}

TEST_F(DialogTest, CentredOnTheScreen)
{
    Dialog d = TestDialog();
    d.style |= DS_CENTER;
    // A position away from the centre, which DS_CENTER has to override.
    d.x = 40;
    d.y = 40;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_TRUE(Open(d));
    RECT rect;
    GetWindowRect(dialog, &rect);
    // The sum of left and right is twice the centre, which avoids a division. When the free space
    // is odd it can't be split evenly, so the sum may be off by one: a width of 101 on a screen of
    // 240 could run from 69 to 170, with a sum of 239.
    EXPECT_LE(std::abs(rect.left + rect.right - screenWidth), 1);
    EXPECT_LE(std::abs(rect.top + rect.bottom - screenHeight), 1);
    DestroyWindow(dialog);
}

// DS_CENTER centres in the screen's working area, not over the owner.
TEST_F(DialogTest, CentredOnTheScreenWhereverItsOwnerIs)
{
    Dialog d = TestDialog();
    d.style |= DS_CENTER;
    // An owner placed at a corner of its own choosing; the checks below use the screen's size and
    // take no account of this rectangle.
    MakeOwner(RECT{100, 50, 600, 450});
    ASSERT_TRUE(Open(d, owner));
    RECT rect;
    GetWindowRect(dialog, &rect);
    EXPECT_LE(std::abs(rect.left + rect.right - GetSystemMetrics(SM_CXSCREEN)), 1);
    EXPECT_LE(std::abs(rect.top + rect.bottom - GetSystemMetrics(SM_CYSCREEN)), 1);
}

// The template's position is that of the client area, from the corner of
// the owner's client area; the window's frame and caption stand outside it.
TEST_F(DialogTest, ClientAreaPlacedRelativeToTheOwnerWithoutCentre)
{
    MakeOwner(RECT{10, 5, 70, 20});
    Dialog d = TestDialog();
    d.cx = 40;
    d.cy = 16;
    d.items.clear();
    d.x = 8;
    d.y = 16;
    ASSERT_TRUE(Open(d, owner));
    // Holds the position in dialog units; the right and bottom are not used. With base units of 6
    // by 13 the offset 8,16 becomes 12,26 pixels.
    RECT offset{8, 16, 0, 0};
    MapDialogRect(dialog, &offset);
    POINT ownerOrigin{0, 0};
    ClientToScreen(owner, &ownerOrigin);
    POINT clientOrigin{0, 0};
    ClientToScreen(dialog, &clientOrigin);
    EXPECT_EQ(clientOrigin.x, ownerOrigin.x + offset.left);
    EXPECT_EQ(clientOrigin.y, ownerOrigin.y + offset.top);
    RECT window;
    GetWindowRect(dialog, &window);
    EXPECT_LT(window.left, clientOrigin.x);
    // For whole numbers, being less than the value plus one means being at most the value. So the
    // window has to begin at least one full caption height above the client area.
    EXPECT_LT(window.top, clientOrigin.y - GetSystemMetrics(SM_CYCAPTION) + 1);
}

// The parameter must arrive unchanged in lParam, and wParam must name the first control that can
// take the focus. That is the Name field, as the label before it is no tab stop. The probe answers
// TRUE, so the focus really goes there.
TEST_F(DialogTest, InitDialogGetsParameterAndFirstTabStop)
{
    ASSERT_TRUE(Open(TestDialog(), nullptr, 0x5eed));
    EXPECT_EQ(probe.initParam, 0x5eed);
    EXPECT_EQ(probe.initFocus, Item(kName));
    EXPECT_EQ(GetFocus(), Item(kName));
}

TEST_F(DialogTest, InitDialogReturningFalseKeepsItsOwnFocus)
{
    probe.initResult = FALSE;
    // The FALSE returned here says only that the hook has not dealt with the message. ProbeProc
    // then answers WM_INITDIALOG with initResult, which is the FALSE that keeps the focus on
    // Remove.
    probe.hook = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            SetFocus(GetDlgItem(d, kRemove));
        }
        return FALSE;
    };
    ASSERT_TRUE(Open(TestDialog()));
    // The focus is checked after the pending messages have run, so a later change of focus would
    // show too.
    Pump(dialog);
    EXPECT_EQ(GetFocus(), Item(kRemove));
}

TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsWithWrap)
{
    ASSERT_TRUE(Open(TestDialog()));
    // The walk begins in Name, where opening the dialog put the focus. After Cancel it wraps to
    // Name and ends in Code, which is where the backward walk below starts.
    const WORD forward[] = {kCode, kAdd, kRemove, IDCANCEL, kName, kCode};
    for (WORD id : forward) {
        Press(VK_TAB);
        Pump(dialog);
        EXPECT_EQ(FocusId(), id) << "the disabled button is passed over";
    }
    const WORD backward[] = {kName, IDCANCEL, kRemove, kAdd, kCode};
    for (WORD id : backward) {
        PressWith(VK_SHIFT, VK_TAB);
        Pump(dialog);
        EXPECT_EQ(FocusId(), id);
    }
    // Moving the focus over the buttons must not click them.
    EXPECT_TRUE(probe.commands.empty());
}

// The order of the fields' notifications as the focus moves, as a
// program sees them: the old field's EN_KILLFOCUS, then the new one's
// EN_SETFOCUS, and no EN_CHANGE for selecting the text.
TEST_F(DialogTest, FocusNotificationsInOrder)
{
    ASSERT_TRUE(Open(TestDialog()));
    SetDlgItemTextW(dialog, kCode, TEXT("abc"));
    // Opening the dialog and setting the text have already produced notifications; they are
    // dropped so that the comparison covers the Tab key alone.
    probe.notifications.clear();
    Press(VK_TAB);
    Pump(dialog);
    const std::vector<std::pair<WORD, WORD>> expected = {{kName, EN_KILLFOCUS},
                                                         {kCode, EN_SETFOCUS}};
    EXPECT_EQ(probe.notifications, expected);
    probe.notifications.clear();
    Type(TEXT("d"));
    Pump(dialog);
    // One pair and not two: replacing the selected text with the new letter is a single change to
    // the field.
    const std::vector<std::pair<WORD, WORD>> typed = {{kCode, EN_UPDATE}, {kCode, EN_CHANGE}};
    EXPECT_EQ(probe.notifications, typed);
    EXPECT_EQ(TextOf(Item(kCode)), TEXT("d")) << "typing replaced the selected text";
}

TEST_F(DialogTest, TabIntoAnEditSelectsItsText)
{
    ASSERT_TRUE(Open(TestDialog()));
    SetDlgItemTextW(dialog, kCode, TEXT("hello"));
    Press(VK_TAB);
    Pump(dialog);
    ASSERT_EQ(FocusId(), kCode);
    // Values the selection can't have, so that an EM_GETSEL that wrote nothing would fail the
    // checks for 0 and 5.
    DWORD start = 99, end = 99;
    SendMessageW(Item(kCode), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
}

// Asks the search directly, without moving the focus. From no control it gives the first tab stop,
// from Remove it passes the disabled button, backwards from Name it wraps to Cancel, and it may
// also start at a label, which is no tab stop itself.
TEST_F(DialogTest, NextAndPreviousTabItem)
{
    ASSERT_TRUE(Open(TestDialog()));
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), Item(kName));
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kRemove), FALSE), Item(IDCANCEL));
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kName), TRUE), Item(IDCANCEL));
    EXPECT_EQ(GetNextDlgTabItem(dialog, Item(kNameLabel), FALSE), Item(kName));
}

TEST_F(DialogTest, PreviousTabItemOfNoneIsTheLast)
{
    DIFFERS_ON_WIN32("Wine's GetNextDlgTabItem finds nothing before no control");
    ASSERT_TRUE(Open(TestDialog()));
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), Item(IDCANCEL));
}

TEST_F(DialogTest, GroupItemsWrapInsideTheirGroup)
{
    ASSERT_TRUE(Open(TestDialog()));
    // Groups: {Name label, Name}, {Code label, Code, Add, Remove, Off, Cancel}.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(kName), FALSE), Item(kNameLabel));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(kAdd), FALSE), Item(kRemove));
    // The disabled button lies between the two and is passed over, as it is with Tab.
    EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(kRemove), FALSE), Item(IDCANCEL));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(IDCANCEL), FALSE), Item(kCodeLabel));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, Item(kCodeLabel), TRUE), Item(IDCANCEL));
}

TEST_F(DialogTest, ArrowsMoveAmongButtonsOfAGroup)
{
    ASSERT_TRUE(Open(TestDialog()));
    // With TRUE in lParam, wParam is the window to focus. Tests send this message instead of
    // calling SetFocus because it also lets the dialog manager bring the default button up to
    // date.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kAdd)), TRUE);
    Press(VK_DOWN);
    Pump(dialog);
    EXPECT_EQ(FocusId(), kRemove);
    Press(VK_UP);
    Pump(dialog);
    EXPECT_EQ(FocusId(), kAdd);
    // An edit keeps its arrows.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kCode)), TRUE);
    Press(VK_DOWN);
    Pump(dialog);
    EXPECT_EQ(FocusId(), kCode);
}

TEST_F(DialogTest, EnterPressesTheDefaultOrTheFocusedButton)
{
    ASSERT_TRUE(Open(TestDialog()));
    // The low word is the id of the default button; the high word, DC_HASDEFID, says that there is
    // one.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(kAdd, DC_HASDEFID));
    // The focus is in the Name field, which is no button, so Enter falls to the dialog's default,
    // Add.
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(probe.commands.size(), 1u);
    EXPECT_EQ(probe.commands[0], std::make_pair(kAdd, WORD{BN_CLICKED}));

    // Focus on Remove: Enter presses it, and it takes the default look.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kRemove)), TRUE);
    // The button's kind is a number in the low style bits and not a single flag, so it is masked
    // out before the comparison.
    EXPECT_EQ(StyleOf(Item(kRemove)) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(StyleOf(Item(kAdd)) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    Clear();
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(probe.commands.size(), 1u);
    EXPECT_EQ(probe.commands[0].first, kRemove);

    // Back in a field, the look and Enter return to the default button.
    PressWith(VK_SHIFT, VK_TAB);
    PressWith(VK_SHIFT, VK_TAB);
    Pump(dialog);
    ASSERT_EQ(FocusId(), kCode);
    EXPECT_EQ(StyleOf(Item(kAdd)) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(StyleOf(Item(kRemove)) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    Clear();
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(probe.commands.size(), 1u);
    EXPECT_EQ(probe.commands[0].first, kAdd);
}

// DM_SETDEFID has to change three things together: the stored id, the look of the new default
// button and the look of the old one. The focus stays in the Name field throughout, so Enter shows
// which id is stored.
TEST_F(DialogTest, SetDefIdMovesTheDefaultButton)
{
    ASSERT_TRUE(Open(TestDialog()));
    SendMessageW(dialog, DM_SETDEFID, kRemove, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(kRemove, DC_HASDEFID));
    EXPECT_EQ(StyleOf(Item(kRemove)) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(StyleOf(Item(kAdd)) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(probe.commands.size(), 1u);
    EXPECT_EQ(probe.commands[0].first, kRemove);
}

TEST_F(DialogTest, EscapeAndCloseMeanCancel)
{
    struct Case {
        const char *what;
        std::function<void(HWND)> act;
    };
    // Three ways to close a dialog, which must all arrive as the same click of IDCANCEL. Esc is
    // posted and takes effect in Pump, while the other two are sent and have been handled when the
    // call returns.
    const Case cases[] = {
        {"Esc", [](HWND) { Press(VK_ESCAPE); }},
        {"WM_CLOSE", [](HWND d) { SendMessageW(d, WM_CLOSE, 0, 0); }},
        {"close box", [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    ASSERT_TRUE(Open(TestDialog()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog is shared by the three cases, so the earlier clicks are forgotten to make the
        // count of one hold for each.
        Clear();
        c.act(dialog);
        Pump(dialog);
        ASSERT_EQ(probe.commands.size(), 1u);
        EXPECT_EQ(probe.commands[0], std::make_pair(WORD{IDCANCEL}, WORD{BN_CLICKED}));
        // The probe's endOnCommand is off here, so nobody answers the cancel by ending the dialog
        // and it must survive all three rounds.
        EXPECT_TRUE(IsWindow(dialog)) << "only the dialog procedure ends a dialog";
    }
}

TEST_F(DialogTest, AltMnemonicOfALabelFocusesTheFieldAfterIt)
{
    ASSERT_TRUE(Open(TestDialog()));
    SetDlgItemTextW(dialog, kCode, TEXT("xyz"));
    // VK_MENU is the Alt key. A label can't take the focus, so its mnemonic passes it on to the
    // next control, and the field's text is selected as after a Tab.
    PressWith(VK_MENU, 'C');
    Pump(dialog);
    EXPECT_EQ(FocusId(), kCode);
    DWORD start = 9, end = 9;
    SendMessageW(Item(kCode), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    PressWith(VK_MENU, 'N');
    Pump(dialog);
    EXPECT_EQ(FocusId(), kName);
    EXPECT_TRUE(probe.commands.empty());
    EXPECT_EQ(TextOf(Item(kName)), TEXT("")) << "Alt+letter types nothing";
}

TEST_F(DialogTest, AltMnemonicOfAButtonClicksIt)
{
    ASSERT_TRUE(Open(TestDialog()));
    PressWith(VK_MENU, 'R');
    Pump(dialog);
    ASSERT_EQ(probe.commands.size(), 1u);
    EXPECT_EQ(probe.commands[0], std::make_pair(kRemove, WORD{BN_CLICKED}));
    // A disabled button's mnemonic does nothing.
    Clear();
    PressWith(VK_MENU, 'O');
    Pump(dialog);
    EXPECT_TRUE(probe.commands.empty());
}

TEST_F(DialogTest, PlainLetterIsAMnemonicOnlyOutsideFields)
{
    ASSERT_TRUE(Open(TestDialog()));
    Press('R'); // the focus is in the Name field: the letter is typed
    Pump(dialog);
    EXPECT_TRUE(probe.commands.empty());
    // The key is pressed without Shift, so the field receives a small letter.
    EXPECT_EQ(TextOf(Item(kName)), TEXT("r"));

    // A button takes no typed characters, so from here the dialog manager treats a plain letter as
    // a mnemonic.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kAdd)), TRUE);
    Press('R');
    Pump(dialog);
    ASSERT_EQ(probe.commands.size(), 1u);
    EXPECT_EQ(probe.commands[0].first, kRemove);
    // A label's mnemonic works without Alt too: it clicks nothing and moves the focus to the field
    // after the label.
    Press('C');
    Pump(dialog);
    EXPECT_EQ(FocusId(), kCode);
}

TEST_F(DialogTest, GetDlgItemTextHonoursTheCapacity)
{
    ASSERT_TRUE(Open(TestDialog()));
    SetDlgItemTextW(dialog, kName, TEXT("abcdef"));
    struct Case {
        int capacity;
        const WCHAR *text;
        UINT count;
    };
    // The capacity includes the terminating null. With 6 there is room for five of the six
    // letters, with 7 the text just fits, and with 1 the terminator alone is written. The count
    // returned leaves the terminator out.
    const Case cases[] = {{128, TEXT("abcdef"), 6},
                          {7, TEXT("abcdef"), 6},
                          {6, TEXT("abcde"), 5},
                          {4, TEXT("abc"), 3},
                          {1, TEXT(""), 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capacity);
        // Must be larger than the biggest capacity in the table, 128, because the check below
        // reads the element at the index of the capacity.
        WCHAR buffer[130];
        // Filled with a marker again for each case, so that a write behind the capacity shows and
        // leftovers of the previous case can't hide it.
        std::fill(std::begin(buffer), std::end(buffer), TEXT('#'));
        EXPECT_EQ(GetDlgItemTextW(dialog, kName, buffer, c.capacity), c.count);
        EXPECT_TEXT_EQ(buffer, c.text);
        EXPECT_EQ(buffer[c.capacity], TEXT('#')) << "nothing written past the capacity";
    }
    WCHAR untouched[2] = {TEXT('#'), TEXT('#')};
    // With no room at all not even a terminator may be written.
    EXPECT_EQ(GetDlgItemTextW(dialog, kName, untouched, 0), 0u);
    EXPECT_EQ(untouched[0], TEXT('#'));
    WCHAR missing[8] = TEXT("junk");
    // For an id the dialog does not have, the count is 0 and the buffer is made empty, so a caller
    // never reads its old contents.
    EXPECT_EQ(GetDlgItemTextW(dialog, 4242, missing, 8), 0u);
    EXPECT_TEXT_EQ(missing, TEXT(""));
    // Labels and buttons answer the same way.
    WCHAR label[4];
    EXPECT_EQ(GetDlgItemTextW(dialog, kNameLabel, label, 4), 3u);
    // Three characters and the terminator fill the four places. The ampersand counts as text here,
    // although it is not drawn.
    EXPECT_TEXT_EQ(label, TEXT("&Na"));
}

TEST_F(DialogTest, SendDlgItemMessageReachesTheControl)
{
    ASSERT_TRUE(Open(TestDialog()));
    SetDlgItemTextW(dialog, kCode, TEXT("four"));
    EXPECT_EQ(SendDlgItemMessageW(dialog, kCode, WM_GETTEXTLENGTH, 0, 0), 4);
    // With no such control there is nobody to send to, and the result is 0.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 4242, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(DialogTest, MessageResultComesFromDwlpMsgResult)
{
    constexpr UINT kAsk = WM_USER + 77;
    probe.hook = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == kAsk) {
            // The dialog procedure's own return value only tells whether it handled the message.
            // The sender gets the value stored in this window word, so SendMessageW below returns
            // 1234 and not 1.
            SetWindowLongPtrW(d, DWLP_MSGRESULT, 1234);
            return TRUE;
        }
        if (message == WM_CTLCOLORBTN) {
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        }
        return FALSE;
    };
    ASSERT_TRUE(Open(TestDialog()));
    EXPECT_EQ(SendMessageW(dialog, kAsk, 0, 0), 1234);
    // A message that is not handled gets the default answer, 0, and not the 1234 left by the one
    // before.
    EXPECT_EQ(SendMessageW(dialog, WM_USER + 78, 0, 0), 0);
    // WM_CTLCOLOR* answers are the return value itself.
    HDC dc = GetDC(dialog);
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(Item(kAdd))),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
    ReleaseDC(dialog, dc);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&ProbeProc));
}

// Every message starts with DWLP_MSGRESULT cleared, a field's notification
// too; a value set without handling the message stays until the next one.
TEST_F(DialogTest, EveryMessageStartsWithMessageResultCleared)
{
    constexpr UINT kSet = WM_USER + 80, kAsk = WM_USER + 81;
    // Starts at a value the hook would not read, so finding 0 below proves that the hook ran and
    // saw the word cleared.
    LONG_PTR seen = -1;
    probe.hook = [&](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == kSet) {
            SetWindowLongPtrW(d, DWLP_MSGRESULT, 77);
            // Returning FALSE after storing 77 separates the two things tested: the sender gets
            // the default 0, yet the word still holds 77 afterwards.
            return FALSE;
        }
        if (message == kAsk) {
            seen = GetWindowLongPtrW(d, DWLP_MSGRESULT);
            SetWindowLongPtrW(d, DWLP_MSGRESULT, 5);
            return TRUE;
        }
        return FALSE;
    };
    ASSERT_TRUE(Open(TestDialog()));
    EXPECT_EQ(SendMessageW(dialog, kSet, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), 77);
    // Before the hook sees this message the 77 must have been cleared, which is what seen records;
    // then the 5 it stores becomes the result.
    EXPECT_EQ(SendMessageW(dialog, kAsk, 0, 0), 5);
    EXPECT_EQ(seen, 0);

    SendMessageW(dialog, kSet, 0, 0);
    probe.notifications.clear();
    // Changing the text makes the field notify its parent. That notification is a message to the
    // dialog like any other, so it clears the 77 stored just before.
    SetDlgItemTextW(dialog, kName, TEXT("x"));
    ASSERT_FALSE(probe.notifications.empty()) << "the field told the dialog of its change";
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), 0);
}

// Procedure of the second dialog. It does not touch g_probe, so its messages are not recorded, and
// it answers the same notification with 2000 where the first dialog's hook gives 1000. A wrong
// pairing of dialog and procedure thus shows in the result.
INT_PTR CALLBACK SecondDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR *>(lParam)->code == 7) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 2000);
        return TRUE;
    }
    return FALSE;
}

// Notifications for two dialogs in turn, each the other's last look-up,
// and for one of them after the other was destroyed: each answers with
// its own procedure and its own DWLP_MSGRESULT.
TEST_F(DialogTest, NotificationsOfTwoDialogsInTurn)
{
    probe.hook = [](HWND d, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
        if (message == WM_NOTIFY && reinterpret_cast<const NMHDR *>(lParam)->code == 7) {
            SetWindowLongPtrW(d, DWLP_MSGRESULT, 1000);
            return TRUE;
        }
        return FALSE;
    };
    ASSERT_TRUE(Open(TestDialog()));
    TemplateBuffer buffer(TestDialog());
    HWND second = CreateDialogIndirectParamW(nullptr, buffer.Get(), nullptr, SecondDialogProc, 0);
    ASSERT_NE(second, nullptr);
    // Two notifications that differ in their code: both procedures answer 7 and leave 8 alone.
    NMHDR handled{Item(kName), kName, 7}, left{Item(kName), kName, 8};
    for (int round = 0; round < 2; ++round) {
        // Alternates the two dialogs, so that each message goes to a different dialog than the one
        // before the switch.
        for (HWND d : {dialog, second, dialog, second}) {
            LRESULT expected = d == dialog ? 1000 : 2000;
            EXPECT_EQ(SendMessageW(d, WM_NOTIFY, kName, reinterpret_cast<LPARAM>(&handled)),
                      expected);
            EXPECT_EQ(SendMessageW(d, WM_NOTIFY, kName, reinterpret_cast<LPARAM>(&left)), 0);
            // The answered notification stored 1000 or 2000 in this word; the unanswered one after
            // it must have cleared that.
            EXPECT_EQ(GetWindowLongPtrW(d, DWLP_MSGRESULT), 0);
            EXPECT_EQ(SendMessageW(d, WM_COMMAND, MAKEWPARAM(kName, EN_CHANGE),
                                   reinterpret_cast<LPARAM>(Item(kName))),
                      0);
        }
        // After the first round the second dialog is destroyed and replaced, so the second round
        // runs against a new window while the first dialog has lived on.
        if (round == 0) {
            DestroyWindow(second);
            TemplateBuffer again(TestDialog());
            second = CreateDialogIndirectParamW(nullptr, again.Get(), nullptr, SecondDialogProc, 0);
            ASSERT_NE(second, nullptr);
        }
    }
    // The first dialog comes up twice in each of two rounds and gets two WM_NOTIFY each time: 2
    // times 2 times 2 is 8. Those of the other dialog go to SecondDialogProc and are not counted.
    EXPECT_EQ(std::count(probe.messages.begin(), probe.messages.end(), WM_NOTIFY), 8);
    // The fixture knows only the first dialog, so TearDown would not destroy this one.
    DestroyWindow(second);
}

TEST_F(DialogTest, MessageResultOfADialogItsMessageDestroyed)
{
    LINUX_ONLY("Windows keeps a window's words until the message that destroyed it returns");
    constexpr UINT kEnd = WM_USER + 82;
    probe.hook = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message != kEnd) {
            return FALSE;
        }
        // Stored while the window still exists. By the time the result would be read back the
        // window is gone, so the sender gets 0 and an invalid handle error in place of 99.
        SetWindowLongPtrW(d, DWLP_MSGRESULT, 99);
        DestroyWindow(d);
        return TRUE;
    };
    ASSERT_TRUE(Open(TestDialog()));
    // Cleared first, so that the error checked below comes from this message and not from an
    // earlier call.
    SetLastError(0);
    EXPECT_EQ(SendMessageW(dialog, kEnd, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(dialog));
}

// The procedure the dialog had before it was subclassed. It has to be stored before
// SwallowNcDestroy is installed, which forwards to it from the first message on.
WNDPROC g_dialogClassProc = nullptr;

// Passes everything on to the saved procedure except WM_NCDESTROY, the last message a window gets,
// which ends here.
LRESULT CALLBACK SwallowNcDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        return 0;
    }
    return CallWindowProcW(g_dialogClassProc, hwnd, message, wParam, lParam);
}

// A subclass that keeps WM_NCDESTROY from DefDlgProc leaves the dialog
// manager a dialog whose window is gone: DefDlgProc called for its stale
// handle fails as for any stale window, and writes no window words.
TEST_F(DialogTest, DefDlgProcForADialogWhoseNcDestroyItNeverSaw)
{
    LINUX_ONLY("what our layer keeps of a dialog whose WM_NCDESTROY it never saw");
    ASSERT_TRUE(Open(TestDialog()));
    g_dialogClassProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(dialog, GWLP_WNDPROC));
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowNcDestroy));
    HWND gone = dialog;
    ASSERT_TRUE(DestroyWindow(gone));
    ASSERT_FALSE(IsWindow(gone));
    // A window made now may take the freed words' place.
    HWND other = MakeOwner();
    ASSERT_NE(other, nullptr);
    SetLastError(0);
    probe.hook = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message != WM_USER + 83) {
            return FALSE;
        }
        SetWindowLongPtrW(d, DWLP_MSGRESULT, 42);
        return TRUE;
    };
    // Called directly, because SendMessageW would not deliver anything to a window that no longer
    // exists.
    EXPECT_EQ(DefDlgProcW(gone, WM_USER + 83, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // A control's notification too (the dialog was the one last looked up).
    SetLastError(0);
    EXPECT_EQ(DefDlgProcW(gone, WM_COMMAND, MAKEWPARAM(kAdd, BN_CLICKED), 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The new window never had its user data set, so anything but 0 would be a stray write, such
    // as the 42 from the hook.
    EXPECT_EQ(GetWindowLongPtrW(other, GWLP_USERDATA), 0);
}

TEST_F(DialogTest, UnregisteredControlClassFailsTheDialog)
{
    Dialog d = TestDialog();
    // Added last, so the ordinary controls come before it in the template and creation fails with
    // part of the dialog already made.
    d.items.push_back({std::basic_string<WCHAR>(TEXT("NoSuchClass32")), TEXT(""), 120,
                       WS_CHILD | WS_VISIBLE, 0, 0, 8, 8});
    d.title = TEXT("Doomed");
    MakeOwner();
    TemplateBuffer buffer(d);
    // The modal call reports failure as -1 and the modeless one as a null handle.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, buffer.Get(), owner, ProbeProc, 0), -1);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, buffer.Get(), owner, ProbeProc, 0), nullptr);
    // WM_INITDIALOG is sent once all controls exist. One control that can't be made means the
    // procedure must not be told that the dialog is ready.
    EXPECT_EQ(std::count(probe.messages.begin(), probe.messages.end(), WM_INITDIALOG), 0);
    // The title is unique to this test, so finding it would mean a half-made dialog was left
    // behind.
    EXPECT_EQ(FindWindowW(TEXT("#32770"), TEXT("Doomed")), nullptr);
    // A modal dialog disables its owner while it runs; a failed start must not leave the owner
    // that way.
    EXPECT_TRUE(IsWindowEnabled(owner));

    Dialog atom = TestDialog();
    // Here the class is given as a number instead of a name, the other form a template item
    // allows. It has to fail in the same way.
    atom.items.push_back({uint16_t{0x0099}, TEXT(""), 121, WS_CHILD, 0, 0, 8, 8});
    TemplateBuffer atomBuffer(atom);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, atomBuffer.Get(), owner, ProbeProc, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, ProbeProc, 0), -1);
}

TEST_F(DialogTest, StaticAsksForColoursWhenItPaints)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HFONT labelFont = nullptr;
    HWND coloured = nullptr;
    HDC seenDc = nullptr;
    // Answers for the Name label alone, so that the Code label stays as a comparison with the
    // dialog manager's own colours and font.
    probe.hook = [&](HWND d, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message != WM_CTLCOLORSTATIC ||
            reinterpret_cast<HWND>(lParam) != GetDlgItem(d, kNameLabel)) {
            return FALSE;
        }
        coloured = reinterpret_cast<HWND>(lParam);
        seenDc = reinterpret_cast<HDC>(wParam);
        // The message comes with each painting, so the font is created the first time and used
        // again afterwards.
        if (!labelFont) {
            LOGFONTW lf{};
            lf.lfHeight = -13;
            lf.lfWeight = FW_NORMAL;
            // Copies eight characters: the seven of the name and the terminator.
            std::char_traits<WCHAR>::copy(lf.lfFaceName, TEXT("Courier"), 8);
            labelFont = CreateFontIndirectW(&lf);
        }
        SetTextColor(seenDc, RGB(200, 0, 0));
        SelectObject(seenDc, labelFont);
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    };
    ASSERT_TRUE(Open(TestDialog()));
    Pump(dialog);
    EXPECT_EQ(coloured, Item(kNameLabel));
    EXPECT_NE(seenDc, nullptr);
    LOGFONTW used{};
    ASSERT_TRUE(wce::gdi::LastTextFont(Item(kNameLabel), &used));
    EXPECT_TEXT_EQ(used.lfFaceName, TEXT("Courier"));
    EXPECT_EQ(used.lfHeight, -13);
    ASSERT_TRUE(wce::gdi::LastTextFont(Item(kCodeLabel), &used));
    EXPECT_TEXT_EQ(used.lfFaceName, TEXT("Tahoma")) << "an unanswered label keeps the dialog font";

    // The label's text carries the colour and the brush the answer gave.
    surface_probe::Shown first = surface_probe::CharIn(Item(kNameLabel), 0);
    EXPECT_EQ(first.ch, u'N');
    EXPECT_EQ(first.foreground, RGB(200, 0, 0));
    EXPECT_TRUE(first.attributes & wce::CellUnderline) << "the mnemonic is underlined";
    EXPECT_EQ(first.background, RGB(255, 255, 255))
        << "the answer set no background colour: the text has the DC's own";
    EXPECT_EQ(surface_probe::FilledAt(Item(kNameLabel), 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(surface_probe::FilledAt(Item(kCodeLabel), 1, 1), GetSysColor(COLOR_3DFACE))
        << "an unanswered label gets the dialog manager's colours";
    RECT label;
    GetClientRect(Item(kNameLabel), &label);
    // The right edge of a client rectangle is exclusive, so the last column is at right minus one.
    EXPECT_EQ(surface_probe::FilledAt(Item(kNameLabel), label.right - 1, 1),
              GetSysColor(COLOR_WINDOW))
        << "the answer's brush past the text";
    // The dialog goes first, while the locals the hook refers to are still there and before the
    // font it used is deleted.
    DestroyWindow(dialog);
    DeleteObject(labelFont);
#endif
}

TEST_F(DialogTest, EditsButtonsAndTheDialogAskForTheirColours)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HBRUSH field = CreateSolidBrush(RGB(250, 250, 0));
    HBRUSH button = CreateSolidBrush(RGB(200, 0, 0));
    HBRUSH back = CreateSolidBrush(RGB(0, 100, 0));
    int buttonAsked = 0;
    probe.hook = [&](HWND d, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        auto dc = reinterpret_cast<HDC>(wParam);
        auto control = reinterpret_cast<HWND>(lParam);
        if (message == WM_CTLCOLOREDIT && control == GetDlgItem(d, kName)) {
            SetTextColor(dc, RGB(0, 0, 200));
            SetBkColor(dc, RGB(250, 250, 0));
            return reinterpret_cast<INT_PTR>(field);
        }
        if (message == WM_CTLCOLORBTN && control == GetDlgItem(d, kAdd)) {
            ++buttonAsked;
            return reinterpret_cast<INT_PTR>(button);
        }
        // For the dialog's own background the window passed in lParam is the dialog itself.
        if (message == WM_CTLCOLORDLG && control == d) {
            return reinterpret_cast<INT_PTR>(back);
        }
        return FALSE;
    };
    ASSERT_TRUE(Open(TestDialog()));
    Type(TEXT("x"));
    Pump(dialog);
    EXPECT_EQ(surface_probe::CharIn(Item(kName), 0).ch, u'x');
    EXPECT_EQ(surface_probe::CharIn(Item(kName), 0).foreground, RGB(0, 0, 200));
    EXPECT_EQ(surface_probe::FilledAt(Item(kName), 30, 2), RGB(250, 250, 0));
    // The hook leaves the Code field unanswered, so it keeps the system's window colour.
    EXPECT_EQ(surface_probe::FilledAt(Item(kCode), 30, 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(surface_probe::FilledAt(dialog, 0, 0), RGB(0, 100, 0));
    // A push button asks too, though its raised face covers all of it.
    EXPECT_GT(buttonAsked, 0);
    // As long as the dialog lives it may ask for these brushes, so it is destroyed before they are
    // deleted.
    DestroyWindow(dialog);
    DeleteObject(field);
    DeleteObject(button);
    DeleteObject(back);
#endif
}

TEST_F(DialogTest, ReadOnlyFieldTakesNoTypingButKeepsItsKeys)
{
    Dialog d = TestDialog();
    // Index 1 is the Name field, the second item in TestDialog. The style is changed before the
    // template is built, so the field is read-only from its creation.
    d.items[1].style |= ES_READONLY;
    ASSERT_TRUE(Open(d));
    SetDlgItemTextW(dialog, kName, TEXT("fixed"));
    // Puts the caret behind the last letter without a selection. There typed letters would be
    // appended and Backspace would remove the d, if the field allowed it.
    SendMessageW(Item(kName), EM_SETSEL, 5, 5);
    Type(TEXT("ab"));
    Press(VK_BACK);
    Press(VK_DELETE);
    PressWith(VK_SHIFT, VK_HOME);
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kName)), TEXT("fixed"));
    DWORD start = 9, end = 9;
    SendMessageW(Item(kName), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    // Shift+Home selected from the end back to the start, so the keys that do not change the text
    // still work.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
}

// A modal dialog over a window, ended from inside its own loop.
class ModalTest : public DialogTest
{
  protected:
    ScriptDisplay display;
};

TEST_F(ModalTest, RunsUntilEndDialogWithTheOwnerDisabled)
{
    MakeOwner();
    probe.endOnCommand = true;
    HWND running = nullptr;
    bool ownerEnabledMeanwhile = true;
    // Takes its readings from inside the loop, since the dialog is gone and the owner enabled
    // again when the call returns; the checks are made afterwards. Esc ends the dialog through the
    // click on Cancel.
    display.Then([&] {
        running = GetActiveWindow();
        ownerEnabledMeanwhile = IsWindowEnabled(owner);
        Type(TEXT("hi"));
        Press(VK_ESCAPE);
    });
    TemplateBuffer buffer(TestDialog());
    INT_PTR result = DialogBoxIndirectParamW(nullptr, buffer.Get(), owner, ProbeProc, 7);
    EXPECT_EQ(result, 1000 + IDCANCEL);
    EXPECT_EQ(probe.initParam, 7);
    EXPECT_FALSE(ownerEnabledMeanwhile);
    ASSERT_NE(running, nullptr);
    EXPECT_NE(running, owner);
    EXPECT_FALSE(IsWindow(running)) << "the dialog is destroyed when it returns";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // No step may be left over, otherwise the dialog ended before the script did.
    EXPECT_EQ(display.Remaining(), 0u);
}

// The screen's caret, which a terminal shows as its cursor, is where the
// focused field puts it whenever the display is given the screen: a caret
// put elsewhere moves at once, and one put where it is already follows
// its field when the dialog has moved meanwhile.
TEST_F(ModalTest, TheScreensCaretIsTheFieldsWhenTheScreenIsShown)
{
    LINUX_ONLY("reads the caret our layer's screen keeps for a terminal");
#if !defined(_WIN32)
    probe.endOnCommand = true;
    HWND field = nullptr;
    POINT place{};
    // Turns the caret's place in the field, moved by dx, into screen coordinates. The field's
    // position is looked up at each call, so the result follows the dialog when it moves.
    auto onScreen = [&](int dx) {
        POINT p{place.x + dx, place.y};
        ClientToScreen(field, &p);
        return p;
    };
    auto shown = [] { return wce::TheSurface().GetCaret(); };
    display.Then([&] {
        field = GetFocus();
        SetWindowTextW(field, TEXT("abc"));
        GetCaretPos(&place);
    });
    display.Then([&] {
        ASSERT_TRUE(shown().visible);
        EXPECT_EQ(shown().position.x, onScreen(0).x);
        EXPECT_EQ(shown().position.y, onScreen(0).y);
        HWND box = GetParent(field);
        RECT r;
        GetWindowRect(box, &r);
        // Moves the dialog by 7 and 3 pixels. The zero size is ignored because of SWP_NOSIZE.
        SetWindowPos(box, nullptr, r.left + 7, r.top + 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetWindowTextW(field, TEXT("abd")); // the caret stays at the start
    });
    // A step of its own, so that the loop can show the screen between the move and this check. The
    // second half differs: SetCaretPos is checked in the same step, without the loop running in
    // between.
    display.Then([&] {
        EXPECT_EQ(shown().position.x, onScreen(0).x) << "moved with the dialog";
        EXPECT_EQ(shown().position.y, onScreen(0).y);
        SetCaretPos(place.x + 4, place.y);
        EXPECT_EQ(shown().position.x, onScreen(4).x) << "moved at once";
        Press(VK_ESCAPE);
    });
    TemplateBuffer buffer(TestDialog());
    DialogBoxIndirectParamW(nullptr, buffer.Get(), nullptr, ProbeProc, 0);
    EXPECT_EQ(display.Remaining(), 0u);
#endif
}

TEST_F(ModalTest, EnterInTheLoopPressesTheDefaultButton)
{
    probe.endOnCommand = true;
    display.Then([] { Press(VK_RETURN); });
    TemplateBuffer buffer(TestDialog());
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, buffer.Get(), nullptr, ProbeProc, 0), 1000 + kAdd);
}

TEST_F(ModalTest, KeysThatArriveTogetherFollowTheFocus)
{
    // As a terminal delivers them in one read: the Tab moves the focus
    // before the keys after it are taken from the queue.
    std::basic_string<WCHAR> name, code;
    // Everything is queued in one step, before the loop takes the first key. Had the target been
    // fixed on queueing, all of it would have landed in the Name field.
    display.Then([] {
        Type(TEXT("ab"));
        Press(VK_TAB);
        Type(TEXT("c"));
        Press('D');
    });
    // Reads the fields while the dialog still exists, then ends it.
    display.Then([&] {
        HWND box = GetActiveWindow();
        name = TextOf(GetDlgItem(box, kName));
        code = TextOf(GetDlgItem(box, kCode));
        Press(VK_ESCAPE);
    });
    probe.endOnCommand = true;
    TemplateBuffer buffer(TestDialog());
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, buffer.Get(), nullptr, ProbeProc, 0),
              1000 + IDCANCEL);
    EXPECT_EQ(name, TEXT("ab"));
    EXPECT_EQ(code, TEXT("cd"));
}

TEST_F(ModalTest, ClickOnAButtonEndsTheDialog)
{
    probe.endOnCommand = true;
    display.Then([] {
        HWND box = GetActiveWindow();
        ClickAt(ClientCell(GetDlgItem(box, kRemove), 1, 0));
    });
    TemplateBuffer buffer(TestDialog());
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, buffer.Get(), nullptr, ProbeProc, 0),
              1000 + kRemove);
}

TEST_F(ModalTest, EndDialogDuringInitReturnsAtOnce)
{
    probe.hook = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // Called before the modal loop has begun. The request has to be remembered, so that
            // the call returns 31 without waiting for input; no step is queued here that could end
            // the dialog.
            EndDialog(d, 31);
        }
        return FALSE;
    };
    MakeOwner();
    TemplateBuffer buffer(TestDialog());
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, buffer.Get(), owner, ProbeProc, 0), 31);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(display.Remaining(), 0u);
}

TEST_F(ModalTest, QuitEndsTheLoopAndIsPostedAgain)
{
    display.Then([] { PostQuitMessage(5); });
    TemplateBuffer buffer(TestDialog());
    DialogBoxIndirectParamW(nullptr, buffer.Get(), nullptr, ProbeProc, 0);
    MSG msg;
    // The modal loop took the WM_QUIT but must put it back, with its exit code, so that the
    // program's own loop ends too. Removing it here also keeps it out of later tests.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(ModalTest, NestedDialogReturnsToTheFieldItCameFrom)
{
    // The outer dialog opens an inner one on Add; when it ends, the focus
    // is back in the outer dialog's field.
    INT_PTR inner = 0;
    probe.hook = [&](HWND d, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == kAdd) {
            Dialog small;
            small.title = TEXT("Inner");
            small.items = {{kButton, TEXT("OK"), IDOK,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 4, 30, 12}};
            TemplateBuffer buffer(small);
            // The inner dialog uses the same ProbeProc, so the global pointer is switched to a
            // probe of its own for the length of the modal call and put back straight after.
            // Otherwise its messages would run through this hook again, and its OK would not end
            // it.
            Probe *outer = g_probe;
            Probe innerProbe;
            innerProbe.endOnCommand = true;
            g_probe = &innerProbe;
            inner = DialogBoxIndirectParamW(nullptr, buffer.Get(), d, ProbeProc, 0);
            g_probe = outer;
            return TRUE;
        }
        // Answers Cancel itself with 2, since the outer probe has endOnCommand off and would leave
        // the dialog open.
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            EndDialog(d, 2);
            return TRUE;
        }
        return FALSE;
    };
    HWND focusAfter = nullptr;
    HWND code = nullptr;
    display.Then([] {
        PressWith(VK_SHIFT, VK_TAB); // to Cancel
        PressWith(VK_SHIFT, VK_TAB); // to Remove
        PressWith(VK_SHIFT, VK_TAB); // to Add
        PressWith(VK_SHIFT, VK_TAB); // to Code
        Press(VK_RETURN);            // Add: opens the inner dialog
    });
    // This step runs in the inner dialog's loop, nested inside the outer dialog's WM_COMMAND; the
    // next one runs in the outer loop again.
    display.Then([] { Press(VK_RETURN); }); // the inner dialog's OK
    display.Then([&] {
        HWND outer = GetActiveWindow();
        code = GetDlgItem(outer, kCode);
        focusAfter = GetFocus();
        Press(VK_ESCAPE);
    });
    TemplateBuffer buffer(TestDialog());
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, buffer.Get(), nullptr, ProbeProc, 0), 2);
    EXPECT_EQ(inner, 1000 + IDOK);
    // If the last step never ran, both handles would still be null and equal, so this check has to
    // come before the comparison.
    EXPECT_NE(code, nullptr);
    EXPECT_EQ(focusAfter, code);
}

} // namespace
