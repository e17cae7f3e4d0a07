// The built-in controls in a dialog, as a user drives them: typing,
// selecting and scrolling in a single-line edit, clicking push buttons,
// labels and icons.
#include "dialog_test_support.h"
#include "platform_marks.h"
#if !defined(_WIN32)
#include "surface_probe.h"
#endif
#include "test_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

using namespace dialog_test;

namespace
{

// WM_COMMAND carries the control's identifier, and Events::Count tells the controls apart by it
// alone, so these numbers must stay distinct.
constexpr WORD kField = 201, kNarrow = 202, kFixed = 203, kButtonId = 210, kOther = 211;
constexpr WORD kLabel = 220, kIcon = 221;

// The WM_COMMAND messages the dialog received since the list was last cleared, in order of
// arrival. A repeated notification stays a pair of its own, so a count of 2 where 1 is expected
// shows a doubled one.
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
// The dialog procedure is a plain function that cannot see the fixture, so the running test lends
// it its events here. While this is null, RecordingProc leaves commands unhandled.
Events *g_events = nullptr;

INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // TRUE asks the dialog manager to set the first focus itself. Notifications caused by that
        // are dropped at the end of SetUp.
        return TRUE;
    }
    if (message == WM_COMMAND && g_events) {
        g_events->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Makes a fresh modeless dialog for every test, so text, selection, focus and recorded events
// never carry over. Tests that simulate keys or the mouse call Pump(dialog) before they check
// anything; those that send messages straight to a control can read the result at once.
class ControlTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Set before the dialog exists, because its creation may already send commands to
        // RecordingProc.
        g_events = &events;
        const DWORD child = WS_CHILD | WS_VISIBLE;
        Dialog d;
        d.style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME;
        d.cx = 200;
        d.cy = 64;
        d.face = TEXT("Tahoma");
        // kNarrow and kFixed have the same size and differ in ES_AUTOHSCROLL alone: the first has
        // to scroll, the second has to stop at its width. Just one button carries
        // BS_DEFPUSHBUTTON, which the tests of the default mark rely on.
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
        // A fatal failure here makes the test framework pass over the test body, so no test runs
        // against a null dialog.
        ASSERT_TRUE(dialog);
        Pump(dialog);
        // Creation and first focus may have produced notifications; a test has to start counting
        // from zero.
        events.commands.clear();
    }
    void TearDown() override
    {
        // The dialog goes first: commands sent while it is destroyed still land in the living
        // events member, and only then is the pointer withdrawn.
        DestroyWindow(dialog);
        g_events = nullptr;
    }

    HWND Item(WORD id) { return GetDlgItem(dialog, id); }
    void Focus(WORD id)
    {
        // TRUE in lParam says that wParam is a control's handle and not a previous/next flag.
        // Unlike a bare SetFocus, this message also lets the dialog manager move the default
        // button mark.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
        Pump(dialog);
    }
    std::pair<DWORD, DWORD> Selection(WORD id)
    {
        DWORD start = 0, end = 0;
        // The ends come back through the two addresses because the packed return value has just 16
        // bits for each. The lower end comes first, so the pair does not tell at which end the
        // caret stands; equal ends mean a caret without a selection.
        SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    POINT CaretPos()
    {
        // The preset of -1 keeps a call that writes nothing from passing as a caret at x = 0,
        // which is a position the scrolling test expects.
        POINT p{-1, -1};
        GetCaretPos(&p);
        return p;
    }
    // The width of a text in a control's font.
    int Extent(WORD id, const std::basic_string<WCHAR> &text)
    {
        HDC dc = GetDC(Item(id));
        // A fresh device context does not carry the control's font, so it is selected for the
        // width to match what the control draws. The old font goes back before the context is
        // released.
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Item(id), WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(Item(id), dc);
        return size.cx;
    }
#if !defined(_WIN32)
    // The text the control's client area shows, run after run.
    std::u16string Shown(WORD id)
    {
        return surface_probe::TextIn(Item(id));
    }
#endif

    Events events;
    HWND dialog = nullptr;
};

TEST_F(ControlTest, EditTakesTypedCharactersOfAnyKind)
{
    Focus(kField);
    // Press takes a virtual key, not a character: the A key alone types "a", and the B key with
    // Shift held types "B".
    Press('A');
    PressWith(VK_SHIFT, 'B');
    Type(TEXT("\u00e4\u4e2d\U0001F600.1"));
    Pump(dialog);
    const std::basic_string<WCHAR> typed = TEXT("aB\u00e4\u4e2d\U0001F600.1");
    EXPECT_EQ(TextOf(Item(kField)), typed);
    // One position and one change per character unit: the emoji is two
    // where a WCHAR has 16 bits.
    const DWORD units = static_cast<DWORD>(typed.size());
    // With a 16-bit WCHAR the text has 8 units: a, B, two single ones, two for the emoji, the dot
    // and the 1. The caret then stands at 8 and EN_CHANGE has come 8 times.
    EXPECT_EQ(Selection(kField), std::make_pair(units, units));
    EXPECT_EQ(events.Count(kField, EN_CHANGE), static_cast<int>(units));
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 0);
}

// In the comments beside the keys, | is the caret. Every step builds on the one before, so one
// failing key shows in the final text: a Delete that did nothing would end in "hXot", a first
// Backspace that did nothing in "oXss".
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
    // Stands outside the #if so that the test exists on every platform, while the body needs
    // surface_probe.h, which is included only off Windows.
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    Focus(kField);
    Type(TEXT("abcdef"));
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_LEFT);  // abc|def
    Type(TEXT("X")); // abcX|def
    Pump(dialog);
    EXPECT_EQ(Shown(kField), u"abcXdef");
    PressWith(VK_SHIFT, VK_RIGHT); // abcX[d]ef
    Pump(dialog);
    // Selecting changes colours, not content: the parts before, inside and after the selection
    // must still join to the same seven characters.
    EXPECT_EQ(Shown(kField), u"abcXdef");
    // Counted from 0, character 4 is the selected "d" and character 5 the unselected "e".
    EXPECT_NE(surface_probe::CharIn(Item(kField), 4).background,
              surface_probe::CharIn(Item(kField), 5).background)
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
    // The first digit typed replaces the selected "192" and the second goes in after it, which
    // leaves the caret at 2 in a text of 10 characters.
    Type(TEXT("10"));
    Pump(dialog);
    EXPECT_EQ(TextOf(Item(kField)), TEXT("10.168.0.1"));
    PressWith(VK_SHIFT, VK_END);
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{10}));
    Press(VK_LEFT); // one left of the caret, and the selection is gone
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{9}, DWORD{9}));
    // From the caret at 9 this selects 0 to 9, so Delete leaves just the last character, the "1".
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
    // With null addresses the answer is the return value alone, start in the low word and end in
    // the high word.
    EXPECT_EQ(SendMessageW(field, EM_GETSEL, 0, 0), MAKELRESULT(1, 4));
    // "bcd" gives way to "XY", and the caret lands behind the inserted text: 1 + 2 = 3.
    SendMessageW(field, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(TEXT("XY")));
    EXPECT_EQ(TextOf(field), TEXT("aXYef"));
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{3}, DWORD{3}));
    SendMessageW(field, EM_SETSEL, 0, -1);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{0}, DWORD{5}));
    SendMessageW(field, EM_SETSEL, 4, 2); // reversed ends
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{4}));
    // Both ends are cut back to the text length of 5, which leaves an empty selection at the end.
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
    // "e" and "f" are both refused. The check asks that the program was told, not how many times.
    EXPECT_GE(events.Count(kField, EN_MAXTEXT), 1);
    SendMessageW(field, EM_SETSEL, 1, 2);
    // Taking out the selected "b" leaves three characters, so under the limit of 4 there is room
    // for one: "1" goes in and "23" is dropped.
    SendMessageW(field, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(TEXT("123")));
    EXPECT_EQ(TextOf(field), TEXT("a1cd"));
    // The limit is for the user; WM_SETTEXT may set more.
    SetWindowTextW(field, TEXT("longer text"));
    EXPECT_EQ(TextOf(field), TEXT("longer text"));
    // Zero does not forbid all text but sets the limit to a very large value. The check is a lower
    // bound, so the exact maximum is left open.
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
    const std::u16string typed = u"abcdefghijklmnop";
    // Without this the text might fit, nothing would scroll and the checks below would say nothing
    // about scrolling.
    ASSERT_LT(client.right, Extent(kNarrow, typed)) << "the text is wider than the field";
    Focus(kNarrow);
    Type(typed.c_str());
    Pump(dialog);
    EXPECT_EQ(TextOf(narrow), typed);
    POINT caret = CaretPos();
    EXPECT_GT(caret.x, 0);
    EXPECT_LT(caret.x, client.right) << "caret inside the field";
    std::u16string shown = Shown(kNarrow);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front(), u'a') << "scrolled";
    // What is shown has to be the tail of the text. If 5 of the 16 characters were shown,
    // substr(11) would give "lmnop".
    EXPECT_EQ(typed.substr(typed.size() - shown.size()), shown) << "to the end of the text";
    EXPECT_EQ(caret.x, Extent(kNarrow, shown));
    Press(VK_HOME);
    Pump(dialog);
    EXPECT_EQ(CaretPos().x, 0);
    // The probe is expected to return the whole text although only its beginning fits: characters
    // scrolled out on the left are not drawn, those beyond the right edge still count.
    EXPECT_EQ(Shown(kNarrow), typed) << "from the start again (clipped to the field)";
    Press(VK_END);
    Pump(dialog);
    // Going Home and back to End has to arrive at the same scroll position, not merely at one that
    // shows the caret.
    EXPECT_EQ(CaretPos().x, caret.x);
    EXPECT_EQ(Shown(kNarrow), shown);
#endif
}

// The caret stands on the line of the font last set: its height is taken
// once per WM_SETFONT, and a text set puts the caret at its start.
TEST_F(ControlTest, EditCaretFollowsTheFontLastSet)
{
    LINUX_ONLY("our layer's edit centres its line in the client area");
    HWND field = Item(kField);
    Focus(kField);
    RECT client;
    GetClientRect(field, &client);
    auto lineHeight = [&](HFONT font) {
        HDC dc = GetDC(field);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(field, dc);
        return static_cast<LONG>(metrics.tmHeight);
    };
    auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0));
    LOGFONTW small{};
    GetObjectW(dialogFont, sizeof small, &small);
    small.lfHeight = -6;
    HFONT smallFont = CreateFontIndirectW(&small);
    ASSERT_NE(lineHeight(smallFont), lineHeight(dialogFont));
    for (HFONT font : {dialogFont, smallFont, dialogFont}) {
        SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowTextW(field, TEXT("abc"));
        LONG top = std::max<LONG>(0, (client.bottom - lineHeight(font)) / 2);
        EXPECT_EQ(CaretPos().x, 0);
        EXPECT_EQ(CaretPos().y, top);
        Press(VK_END);
        Pump(dialog);
        EXPECT_EQ(CaretPos().x, Extent(kField, TEXT("abc")));
        EXPECT_EQ(CaretPos().y, top);
    }
    DeleteObject(smallFont);
}

// The caret is the focused field's: a text set into another field leaves
// it where it is, whoever had the focus before; a text set into the
// focused field puts it at the start.
TEST_F(ControlTest, EditSetTextMovesTheCaretOnlyInTheFocusedField)
{
    struct Case {
        WORD focused, other;
    } cases[] = {{kField, kNarrow}, {kNarrow, kField}, {kField, kNarrow}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focused);
        Focus(c.focused);
        SetWindowTextW(Item(c.focused), TEXT("abc"));
        POINT atStart = CaretPos(); // past the field's margin, where it has one
        Press(VK_END);
        Pump(dialog);
        POINT atEnd = CaretPos();
        ASSERT_GT(atEnd.x, atStart.x);
        SendMessageW(Item(c.other), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("xyzzy")));
        EXPECT_EQ(CaretPos().x, atEnd.x);
        EXPECT_EQ(CaretPos().y, atEnd.y);
        Pump(dialog);
        EXPECT_EQ(CaretPos().x, atEnd.x) << "after the paint";
        SendMessageW(Item(c.focused), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("de")));
        EXPECT_EQ(CaretPos().x, atStart.x);
        EXPECT_EQ(CaretPos().y, atEnd.y);
    }
}

// The focused field's caret after a text is set stands in the middle of
// the client area the field has then: after the field is made taller or
// shorter, or gets or loses a sunken edge, as before any change.
TEST_F(ControlTest, EditCaretAfterSetTextFollowsTheFieldsClientArea)
{
    LINUX_ONLY("our layer's edit centres its line in the client area and moves the client "
               "area of a frame set at once");
    HWND field = Item(kField);
    Focus(kField);
    RECT place{};
    GetWindowRect(field, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    const LONG width = place.right - place.left;
    const LONG height = place.bottom - place.top;
    const LONG plain = GetWindowLongW(field, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE;
    const LONG edge = plain | WS_EX_CLIENTEDGE;
    LONG lineHeight = 0;
    {
        HDC dc = GetDC(field);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(field, dc);
        lineHeight = metrics.tmHeight;
    }
    struct Case {
        const char *what;
        LONG height;
        LONG exStyle;
    } cases[] = {
        {"taller", height * 3, edge},
        {"shorter", height, edge},
        {"its edge cleared", height, plain},
        {"taller without it", height * 2, plain},
        {"its edge set again", height * 2, edge},
        {"as it was", height, plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MoveWindow(field, place.left, place.top, width, c.height, FALSE);
        SetWindowLongW(field, GWL_EXSTYLE, c.exStyle);
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(TEXT("abcdef")));
        RECT client{};
        GetClientRect(field, &client);
        POINT caret = CaretPos();
        EXPECT_EQ(caret.x, 0);
        EXPECT_EQ(caret.y, std::max<LONG>(0, (client.bottom - lineHeight) / 2));
        EXPECT_EQ(Selection(kField), std::make_pair(DWORD{0}, DWORD{0}));
        // A paint puts it where it is.
        Pump(dialog);
        EXPECT_EQ(CaretPos().y, caret.y);
    }
}

// WM_SETTEXT puts the caret at the start and the view back to the start,
// where the caret is in view without measuring: a field scrolled to the
// end of a long text shows a new text from its first character.
TEST_F(ControlTest, EditSetTextShowsTheNewTextFromItsStart)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HWND narrow = Item(kNarrow);
    Focus(kNarrow);
    Type(u"abcdefghijklmnop");
    Pump(dialog);
    ASSERT_NE(Shown(kNarrow).front(), u'a') << "scrolled to the end";
    struct Case {
        const char16_t *text;
    } cases[] = {{u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, {u"xy"}, {u""}};
    for (const Case &c : cases) {
        SetWindowTextW(narrow, c.text);
        Pump(dialog);
        std::u16string text = c.text;
        std::u16string shown = Shown(kNarrow);
        EXPECT_EQ(text.substr(0, shown.size()), shown) << "from its start";
        EXPECT_EQ(shown.empty(), text.empty());
        EXPECT_EQ(Selection(kNarrow), std::make_pair(DWORD{0}, DWORD{0}));
        EXPECT_EQ(CaretPos().x, 0);
        // The text typed next goes in at the start.
        Type(u"1");
        Pump(dialog);
        EXPECT_EQ(TextOf(narrow), u"1" + text);
        EXPECT_EQ(Shown(kNarrow).front(), u'1');
        Press(VK_END);
        Pump(dialog);
    }
#endif
}

// Each text set takes the place of the one before, longer or shorter than
// it, with or without room for it already; a null text empties the field.
TEST_F(ControlTest, EditKeepsEachTextSetWhateverItsLength)
{
    HWND field = Item(kField);
    const std::basic_string<WCHAR> longText(300, TEXT('w')), longer(1000, TEXT('q'));
    const WCHAR *cases[] = {
        TEXT("short"), longText.c_str(), TEXT(""),  TEXT("twenty characters!!!"),
        nullptr,       longer.c_str(),   TEXT("x"), longText.c_str()};
    int changes = 0;
    for (const WCHAR *text : cases) {
        std::basic_string<WCHAR> expected = text ? text : TEXT("");
        SCOPED_TRACE(expected.size());
        EXPECT_EQ(SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), TRUE);
        EXPECT_EQ(events.Count(kField, EN_CHANGE), ++changes);
        EXPECT_EQ(SendMessageW(field, WM_GETTEXTLENGTH, 0, 0),
                  static_cast<LRESULT>(expected.size()));
        std::basic_string<WCHAR> back(expected.size() + 2, TEXT('#'));
        EXPECT_EQ(SendMessageW(field, WM_GETTEXT, back.size(), reinterpret_cast<LPARAM>(&back[0])),
                  static_cast<LRESULT>(expected.size()));
        EXPECT_EQ(back.substr(0, expected.size() + 1), expected + TEXT('\0'));
    }
}

TEST_F(ControlTest, EditWithoutAutoScrollStopsAtItsWidth)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    Focus(kFixed);
    Type(u"xxxxxxxxxxxxxxxxxxxx");
    Pump(dialog);
    RECT client;
    GetClientRect(Item(kFixed), &client);
    std::u16string kept = TextOf(Item(kFixed));
    // An edit that took nothing would pass the two upper bounds that follow.
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 20u);
    // The two widths together pin the count exactly. If the client were 24 wide and an "x" 5, four
    // would be kept: 20 fits, 25 does not.
    EXPECT_LE(Extent(kFixed, kept), client.right) << "what it took fits";
    EXPECT_GT(Extent(kFixed, kept + u"x"), client.right) << "one more would not";
    EXPECT_EQ(Shown(kFixed), kept);
#endif
}

TEST_F(ControlTest, EditClickPlacesTheCaretAndFocuses)
{
    LINUX_ONLY("points at characters by the cells of our layer's character display");
#if !defined(_WIN32)
    SetWindowTextW(Item(kField), TEXT("0123456789"));
    Focus(kButtonId);
    // Moving the focus to the button may have recorded an EN_KILLFOCUS; without the clear, the
    // counts of 1 below could not be put down to the click and the last Focus.
    events.commands.clear();
    // One unit past the width of "0123" lies just inside the "4", so the caret goes before that
    // character, to position 4.
    ClickAt(ClientCell(Item(kField), Extent(kField, u"0123") + 1, 4));
    Pump(dialog);
    EXPECT_EQ(GetFocus(), Item(kField));
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{4}, DWORD{4})) << "no select-all on a click";
    EXPECT_EQ(events.Count(kField, EN_SETFOCUS), 1);
    ClickAt(ClientCell(Item(kField), Extent(kField, u"0123456789") + 20, 4)); // past the text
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
    SetWindowTextW(Item(kField), u"0123456789");
    // Both points lie just inside a character, "2" and "6", so the drag covers positions 2 to 6,
    // the text "2345".
    POINT from = ClientCell(Item(kField), Extent(kField, u"01") + 1, 4);
    POINT to = ClientCell(Item(kField), Extent(kField, u"012345") + 1, 4);
    ButtonDown(from);
    ButtonUp(to);
    Pump(dialog);
    EXPECT_EQ(Selection(kField), std::make_pair(DWORD{2}, DWORD{6}));
    // A capture kept after the button went up would go on drawing the mouse input of other windows
    // to the edit.
    EXPECT_EQ(GetCapture(), nullptr);
#endif
}

TEST_F(ControlTest, EditAnswersTheDialogManager)
{
    // From these answers the dialog manager learns which keys to leave to a control, whether to
    // select its text when the focus arrives, and which button carries the default mark.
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
    // The pushed state lasts only while the button is held, so it has to be read between press and
    // release, after the press was worked through.
    Pump(dialog);
    EXPECT_TRUE(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    ButtonUp(outside);
    Pump(dialog);
    // Still the 1 of the first click; the release outside added nothing.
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
    // Goes to the button without the focus, which Space could not reach. The message is sent, so
    // the click is recorded by the time the call returns.
    SendMessageW(Item(kButtonId), BM_CLICK, 0, 0);
    EXPECT_EQ(events.Count(kButtonId, BN_CLICKED), 1);
}

TEST_F(ControlTest, BmClickOnADisabledButtonIsNoClick)
{
    DIFFERS_ON_WIN32("Wine's button reports the click of BM_CLICK while disabled too");
    // BM_CLICK goes straight to the button, past the filter that keeps mouse input from disabled
    // windows, so the button itself has to refuse.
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
    // "Go" centred on a raised face, the G underlined, in the button's own
    // font; as the default button it has a black line round its face, and
    // a character display shows its label bold.
    EXPECT_EQ(surface_probe::TextIn(go), u"Go");
    surface_probe::Shown g = surface_probe::CharIn(go, 0);
    EXPECT_TRUE(g.attributes & wce::CellUnderline);
    EXPECT_FALSE(g.attributes & wce::CellBold) << "drawn in the button's font";
    EXPECT_EQ(surface_probe::PixelAt(go, 0, 0) & 0xFFFFFF, 0u) << "the black line";
    // The label's first character in the cells, bold or not.
    auto boldInCells = [](HWND button, char32_t first) {
        wce::CellGrid cells = surface_probe::Cells();
        RECT r = surface_probe::ClientOnScreen(button);
        POINT middle =
            surface_probe::CellOf(button, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
        for (int x = 0; x < cells.Width(); ++x)
            if (cells.At(x, middle.y).ch == first)
                return (cells.At(x, middle.y).attributes & wce::CellBold) != 0;
        ADD_FAILURE() << "no label in the cells";
        return false;
    };
    EXPECT_TRUE(boldInCells(go, U'G'));
    RECT client;
    GetClientRect(go, &client);
    const wce::TextRun &run = *surface_probe::RunsIn(go).front();
    int left = g.x;
    int right = run.right.back() - run.x.front() + left;
    EXPECT_LE(std::abs((left - 0) - (client.right - right)), 3) << "centred";
    bool faced = false;
    RECT face = surface_probe::ClientOnScreen(go);
    InflateRect(&face, -1, -1); // inside the black line
    for (const wce::Shape &shape : wce::TheSurface().Shapes())
        faced = faced || (shape.kind == wce::ShapeKind::Button && EqualRect(&shape.rect, &face));
    EXPECT_TRUE(faced) << "a push button face for character displays";
    EXPECT_EQ(surface_probe::CharIn(other, 0).ch, u'O');
    EXPECT_FALSE(boldInCells(other, U'O'));
    EXPECT_NE(surface_probe::PixelAt(other, 0, 0) & 0xFFFFFF, 0u) << "no black line";

    SendMessageW(other, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SendMessageW(go, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    Pump(dialog);
    EXPECT_TRUE(boldInCells(other, U'O'));
    EXPECT_FALSE(boldInCells(go, U'G'));
    EXPECT_EQ(StyleOf(other) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
#endif
}

TEST_F(ControlTest, StaticTextRepaintsOnSetText)
{
    LINUX_ONLY("reads what our layer's character display shows");
#if !defined(_WIN32)
    HWND label = Item(kLabel);
    EXPECT_EQ(surface_probe::CharIn(label, 0).ch, u'L');
    EXPECT_TRUE(surface_probe::CharIn(label, 0).attributes & wce::CellUnderline);
    // The new text has no "&", so the underline has to go along with the old text.
    SetWindowTextW(label, u"Plain");
    Pump(dialog);
    EXPECT_EQ(surface_probe::TextIn(label), u"Plain") << "the old text is gone";
    EXPECT_FALSE(surface_probe::CharIn(label, 0).attributes & wce::CellUnderline);
#endif
}

TEST_F(ControlTest, StaticIconIsSetAndAnswered)
{
    HWND icon = Item(kIcon);
    HICON app = LoadIconW(nullptr, IDI_APPLICATION);
    if (!app) {
        GTEST_SKIP() << "no stock icons in this build";
    }
    // STM_SETICON answers with the icon it replaces; the template named none, hence 0.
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
    // Everything is selected first, so the replacement swaps out "first" as a whole instead of
    // inserting into it.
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
    // The counter-check: a lookup that found every name would pass the loop above but fail here.
    EXPECT_FALSE(GetClassInfoW(nullptr, TEXT("NoSuchClass"), &none));
}

TEST(BuiltInClasses, TemplateAtomsNameThem)
{
    DIFFERS_ON_WIN32("Windows finds no class by the atoms dialog templates name the system "
                     "classes with");
    WNDCLASSW byAtom{};
    EXPECT_TRUE(GetClassInfoW(nullptr, MAKEINTRESOURCEW(0x0082), &byAtom)); // "static"
}

// Asked about a class nobody registered, the class functions say it does
// not exist; making a window of one is what "cannot find" it
// (CreateDestroy.UnknownClassFails).
TEST(BuiltInClasses, MissingClassDoesNotExist)
{
    WNDCLASSW info{};
    SetLastError(0);
    EXPECT_FALSE(GetClassInfoW(nullptr, TEXT("NoSuchClass"), &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(TEXT("NoSuchClass"), GetModuleHandleW(nullptr)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

} // namespace
