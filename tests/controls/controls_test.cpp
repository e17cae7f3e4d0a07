// The built-in controls in a dialog, as a user drives them: typing,
// selecting and scrolling in a single-line edit, clicking push buttons,
// labels and icons.
#include "dialog_test_support.h"
#include "platform_marks.h"
#include "test_template.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

using namespace dialog_test;

namespace
{

constexpr WORD kField = 201, kNarrow = 202, kFixed = 203, kButtonId = 210, kOther = 211;
constexpr WORD kLabel = 220, kIcon = 221;

struct Events {
    std::vector<std::pair<WORD, WORD>> commands; // (id, code)
    int Count(WORD id, WORD code) const
    {
        int n = 0;
        for (const auto &c : commands) {
            n += c.first == id && c.second == code;
        }
        return n;
    }
};
Events *g_events = nullptr;

INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && g_events) {
        g_events->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class ControlTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_events = &events;
        const DWORD child = WS_CHILD | WS_VISIBLE;
        Dialog d;
        d.style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME;
        d.cx = 200;
        d.cy = 64;
        d.face = TEXT("Tahoma");
        d.items = {
            {kEdit, TEXT(""), kField, child | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 120, 8},
            {kEdit, TEXT(""), kNarrow, child | WS_TABSTOP | ES_AUTOHSCROLL, 4, 16, 24, 8},
            {kEdit, TEXT(""), kFixed, child | WS_TABSTOP, 40, 16, 24, 8},
            {kButton, TEXT("&Go"), kButtonId, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 32, 40, 8},
            {kButton, TEXT("&Other"), kOther, child | WS_TABSTOP, 60, 32, 40, 8},
            {kStatic, TEXT("&Label"), kLabel, child | SS_LEFT, 4, 48, 40, 8},
            {kStatic, TEXT(""), kIcon, child | SS_ICON, 120, 48, 16, 16},
        };
        TemplateBuffer buffer(d);
        dialog = CreateDialogIndirectParamW(nullptr, buffer.Get(), nullptr, RecordingProc, 0);
        ASSERT_TRUE(dialog);
        Pump(dialog);
        events.commands.clear();
    }
    void TearDown() override
    {
        DestroyWindow(dialog);
        g_events = nullptr;
    }

    HWND Item(WORD id) { return GetDlgItem(dialog, id); }
    void Focus(WORD id)
    {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
        Pump(dialog);
    }
    std::pair<DWORD, DWORD> Selection(WORD id)
    {
        DWORD start = 0, end = 0;
        SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    POINT CaretPos()
    {
        POINT p{-1, -1};
        GetCaretPos(&p);
        return p;
    }
#if !defined(_WIN32)
    // The characters the screen shows across a control's client area.
    std::basic_string<WCHAR> Shown(WORD id)
    {
        RECT client;
        GetClientRect(Item(id), &client);
        std::basic_string<WCHAR> row;
        for (int x = 0; x < client.right; ++x) {
            POINT p = ClientCell(Item(id), x, 0);
            row.push_back(wce::TheScreen().At(p.x, p.y).ch);
        }
        return row;
    }
#endif

    Events events;
    HWND dialog = nullptr;
};

TEST_F(ControlTest, EditTakesTypedCharactersOfAnyKind)
{
    Focus(kField);
    Press('A');
    PressWith(VK_SHIFT, 'B');
    Type(TEXT("\u00e4\u4e2d\U0001F600.1"));
    Pump(dialog);
    const std::basic_string<WCHAR> typed = TEXT("aB\u00e4\u4e2d\U0001F600.1");
    EXPECT_EQ(TextOf(Item(kField)), typed);
    // One position and one change per character unit: the emoji is two
    // where a WCHAR has 16 bits.
    const DWORD units = static_cast<DWORD>(typed.size());
    EXPECT_EQ(Selection(kField), std::make_pair(units, units));
    EXPECT_EQ(events.Count(kField, EN_CHANGE), static_cast<int>(units));
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 0);
}

TEST_F(ControlTest, EditBackspaceDeleteAndCaretKeys)
{
    Focus(kField);
    Type(TEXT("hosts"));
    Press(VK_BACK);   // host|
    Press(VK_HOME);   // |host
    Press(VK_DELETE); // |ost
    Press(VK_RIGHT);  // o|st
    Type(TEXT("X"));  // oX|st
    Press(VK_END);    // oXst|
    Press(VK_LEFT);   // oXs|t
    Press(VK_BACK);   // oX|t
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kField)), TEXT("oXt"));
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{2}));
    Press(VK_HOME);
    Press(VK_BACK); // nothing before the caret
    Press(VK_END);
    Press(VK_DELETE); // nothing after it
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kField)), TEXT("oXt"));
}

TEST_F(ControlTest, EditShowsTheTextOnBothSidesOfTheCaretAndSelection)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    Focus(kField);
    Type(TEXT("abcdef"));
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_LEFT);  // abc|def
    Type(TEXT("X")); // abcX|def
    Pump(dialog);
    EXPECT_EQ(Shown(kField).substr(0, 8), TEXT("abcXdef "));
    PressWith(VK_SHIFT, VK_RIGHT); // abcX[d]ef
    Pump(dialog);
    EXPECT_EQ(Shown(kField).substr(0, 8), TEXT("abcXdef "));
    POINT selected = ClientCell(Item(kField), 4, 0);
    POINT plain = ClientCell(Item(kField), 5, 0);
    EXPECT_NE(wce::TheScreen().At(selected.x, selected.y).background,
              wce::TheScreen().At(plain.x, plain.y).background)
        << "the selection is drawn in its own colours";
#endif
}

TEST_F(ControlTest, EditShiftSelectsAndTypingReplacesTheSelection)
{
    Focus(kField);
    Type(TEXT("192.168.0.1"));
    Press(VK_HOME);
    for (int i = 0; i < 3; ++i) {
        PressWith(VK_SHIFT, VK_RIGHT);
    }
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{0}, DWORD{3}));
    Type(TEXT("10"));
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kField)), TEXT("10.168.0.1"));
    PressWith(VK_SHIFT, VK_END);
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{10}));
    Press(VK_LEFT); // one left of the caret, and the selection is gone
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{9}, DWORD{9}));
    PressWith(VK_SHIFT, VK_HOME);
    Press(VK_DELETE);
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kField)), TEXT("1"));
}

TEST_F(ControlTest, EditSelectionMessages)
{
    HWND field = Item(kField);
    SetWindowTextW(field, TEXT("abcdef"));
    SendMessageW(field, EM_SETSEL, 1, 4);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{1}, DWORD{4}));
    EXPECT_EQ(SendMessageW(field, EM_GETSEL, 0, 0), MAKELRESULT(1, 4));
    SendMessageW(field, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(TEXT("XY")));
    EXPECT_EQ(TextOf(field), TEXT("aXYef"));
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{3}, DWORD{3}));
    SendMessageW(field, EM_SETSEL, 0, -1);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{0}, DWORD{5}));
    SendMessageW(field, EM_SETSEL, 4, 2); // reversed ends
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{4}));
    SendMessageW(field, EM_SETSEL, 99, 100); // past the end
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{5}, DWORD{5}));
    SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(-1), 0); // deselect, caret stays
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{5}, DWORD{5}));
    EXPECT_EQ(SendMessageW(field, WM_GETTEXTLENGTH, 0, 0), 5);
}

TEST_F(ControlTest, EditLimitTextStopsTypingAndReplacing)
{
    HWND field = Item(kField);
    SendMessageW(field, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 4);
    Focus(kField);
    Type(TEXT("abcdef"));
    Pump(dialog);
    EXPECT_EQ(TextOf(field), TEXT("abcd"));
    EXPECT_GE(events.Count(kField, EN_MAXTEXT), 1);
    SendMessageW(field, EM_SETSEL, 1, 2);
    SendMessageW(field, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(TEXT("123")));
    EXPECT_EQ(TextOf(field), TEXT("a1cd"));
    // The limit is for the user; WM_SETTEXT may set more.
    SetWindowTextW(field, TEXT("longer text"));
    EXPECT_EQ(TextOf(field), TEXT("longer text"));
    SendMessageW(field, EM_LIMITTEXT, 0, 0);
    EXPECT_GT(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 0x7FFF0000);
}

TEST_F(ControlTest, EditScrollsToKeepTheCaretVisible)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HWND narrow = Item(kNarrow);
    RECT client;
    GetClientRect(narrow, &client);
    ASSERT_EQ(client.right, 6); // 24 dialog units
    Focus(kNarrow);
    Type(TEXT("abcdefghij"));
    Pump(dialog);
    EXPECT_EQ(TextOf(narrow), TEXT("abcdefghij"));
    POINT caret = CaretPos();
    EXPECT_GE(caret.x, 0);
    EXPECT_LT(caret.x, client.right) << "caret inside the field";
    EXPECT_EQ(Shown(kNarrow), TEXT("fghij "));
    Press(VK_HOME);
    Pump(dialog);
    EXPECT_EQ(CaretPos().x, 0);
    EXPECT_EQ(Shown(kNarrow), TEXT("abcdef"));
    Press(VK_END);
    Pump(dialog);
    EXPECT_EQ(CaretPos().x, 5);
    EXPECT_EQ(Shown(kNarrow), TEXT("fghij "));
#endif
}

TEST_F(ControlTest, EditWithoutAutoScrollStopsAtItsWidth)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    Focus(kFixed);
    Type(TEXT("abcdefghij"));
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kFixed)), TEXT("abcdef"));
    EXPECT_EQ(Shown(kFixed), TEXT("abcdef"));
#endif
}

TEST_F(ControlTest, EditClickPlacesTheCaretAndFocuses)
{
    LINUX_ONLY("points at characters by the cells of our layer's character display");
#if !defined(_WIN32)
    SetWindowTextW(Item(kField), TEXT("0123456789"));
    Focus(kButtonId);
    events.commands.clear();
    ClickAt(ClientCell(Item(kField), 4, 0));
    Pump(dialog);
    EXPECT_EQ(GetFocus(), Item(kField));
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{4}, DWORD{4})) << "no select-all on a click";
    EXPECT_EQ(events.Count(kField, EN_SETFOCUS), 1);
    ClickAt(ClientCell(Item(kField), 20, 0)); // past the text
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{10}, DWORD{10}));
    Focus(kButtonId);
    EXPECT_EQ(events.Count(kField, EN_KILLFOCUS), 1);
#endif
}

TEST_F(ControlTest, EditDragSelects)
{
    LINUX_ONLY("points at characters by the cells of our layer's character display");
#if !defined(_WIN32)
    SetWindowTextW(Item(kField), TEXT("0123456789"));
    POINT from = ClientCell(Item(kField), 2, 0);
    POINT to = ClientCell(Item(kField), 6, 0);
    ButtonDown(from);
    ButtonUp(to);
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{6}));
    EXPECT_EQ(GetCapture(), nullptr);
#endif
}

TEST_F(ControlTest, EditAnswersTheDialogManager)
{
    EXPECT_EQ(SendMessageW(Item(kField), WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    EXPECT_EQ(SendMessageW(Item(kLabel), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_EQ(SendMessageW(Item(kButtonId), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageW(Item(kOther), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(ControlTest, ButtonClickNeedsPressAndReleaseInside)
{
    HWND button = Item(kButtonId);
    RECT client;
    GetClientRect(button, &client);
    POINT inside = ClientCell(button, 1, 0);
    ClickAt(inside);
    Pump(dialog);
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 1);
    EXPECT_EQ(GetFocus(), button);

    // Pressed inside, released outside (below it, in the dialog): no click.
    POINT outside = ClientCell(button, 1, client.bottom + 2);
    ButtonDown(inside);
    Pump(dialog);
    EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    ButtonUp(outside);
    Pump(dialog);
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 1);
    EXPECT_FALSE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlTest, ButtonSpaceAndBmClick)
{
    Focus(kOther);
    Press(VK_SPACE);
    Pump(dialog);
    EXPECT_EQ(events.Count(kOther, BN_CLICKED), 1);
    SendMessageW(Item(kButtonId), BM_CLICK, 0, 0);
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 1);
}

TEST_F(ControlTest, BmClickOnADisabledButtonIsNoClick)
{
    DIFFERS_ON_WIN32("Wine's button reports the click of BM_CLICK while disabled too");
    EnableWindow(Item(kButtonId), FALSE);
    SendMessageW(Item(kButtonId), BM_CLICK, 0, 0);
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 0);
}

TEST_F(ControlTest, ButtonFaceShowsTextMnemonicAndDefault)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    Focus(kField);
    HWND go = Item(kButtonId);
    HWND other = Item(kOther);
    // "[ Go ]" centred in ten cells, the G underlined, bold as default.
    std::basic_string<WCHAR> face;
    for (int x = 0; x < 10; ++x) {
        POINT p = ClientCell(go, x, 0);
        face.push_back(wce::TheScreen().At(p.x, p.y).ch);
    }
    EXPECT_EQ(face, TEXT("  [ Go ]  "));
    POINT g = ClientCell(go, 4, 0);
    EXPECT_TRUE(wce::TheScreen().At(g.x, g.y).attributes & wce::CellUnderline);
    EXPECT_TRUE(wce::TheScreen().At(g.x, g.y).attributes & wce::CellBold);
    POINT o = ClientCell(other, 2, 0);
    EXPECT_EQ(wce::TheScreen().At(o.x, o.y).ch, TEXT('O'));
    EXPECT_FALSE(wce::TheScreen().At(o.x, o.y).attributes & wce::CellBold);

    SendMessageW(other, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SendMessageW(go, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    Pump(dialog);
    EXPECT_TRUE(wce::TheScreen().At(o.x, o.y).attributes & wce::CellBold);
    EXPECT_FALSE(wce::TheScreen().At(g.x, g.y).attributes & wce::CellBold);
    EXPECT_EQ(StyleOf(other) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
#endif
}

TEST_F(ControlTest, StaticTextRepaintsOnSetText)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HWND label = Item(kLabel);
    POINT first = ClientCell(label, 0, 0);
    EXPECT_EQ(wce::TheScreen().At(first.x, first.y).ch, TEXT('L'));
    EXPECT_TRUE(wce::TheScreen().At(first.x, first.y).attributes & wce::CellUnderline);
    SetWindowTextW(label, TEXT("Plain"));
    Pump(dialog);
    EXPECT_EQ(wce::TheScreen().At(first.x, first.y).ch, TEXT('P'));
    EXPECT_FALSE(wce::TheScreen().At(first.x, first.y).attributes & wce::CellUnderline);
#endif
}

TEST_F(ControlTest, StaticIconIsSetAndAnswered)
{
    HWND icon = Item(kIcon);
    HICON app = LoadIconW(nullptr, IDI_APPLICATION);
    if (!app) {
        GTEST_SKIP() << "no stock icons in this build";
    }
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(app), 0), 0);
    EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(app));
    EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(app));
    Pump(dialog);
}

// A program may make a control before it ever shows a dialog; the classes
// the system provides are there for it from the start (the test main
// registers them as start-up does).
TEST(BuiltInClasses, FoundBeforeAnyDialogWasMade)
{
    const WCHAR *const builtIn[] = {TEXT("#32770"), TEXT("static"), TEXT("edit"), TEXT("button")};
    HWND edit =
        CreateWindowExW(0, TEXT("edit"), TEXT("first"), WS_POPUP | WS_VISIBLE | ES_AUTOHSCROLL, 0,
                        0, 20, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    WCHAR name[16];
    GetClassNameW(edit, name, 16);
    std::basic_string<WCHAR> lowered(name);
    for (WCHAR &ch : lowered)
        ch = static_cast<WCHAR>(std::towlower(ch));
    EXPECT_EQ(lowered, TEXT("edit")) << "in whatever case the system spells it";
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(TEXT("typed")));
    EXPECT_EQ(TextOf(edit), TEXT("typed"));
    DestroyWindow(edit);

    for (const WCHAR *other : builtIn) {
        WNDCLASSW info{};
        EXPECT_TRUE(GetClassInfoW(nullptr, other, &info))
            << testing::PrintToString(std::basic_string<WCHAR>(other));
        EXPECT_NE(info.lpfnWndProc, nullptr)
            << testing::PrintToString(std::basic_string<WCHAR>(other));
    }
    WNDCLASSW none{};
    EXPECT_FALSE(GetClassInfoW(nullptr, TEXT("NoSuchClass"), &none));
}

TEST(BuiltInClasses, TemplateAtomsNameThem)
{
    DIFFERS_ON_WIN32("Windows finds no class by the atoms dialog templates name the system "
                     "classes with, and reports ERROR_CLASS_DOES_NOT_EXIST for a missing one");
    WNDCLASSW byAtom{};
    EXPECT_TRUE(GetClassInfoW(nullptr, MAKEINTRESOURCEW(0x0082), &byAtom)); // "static"
    SetLastError(0);
    EXPECT_FALSE(GetClassInfoW(nullptr, TEXT("NoSuchClass"), &byAtom));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

} // namespace
