// Taps and keys on the list view, as a user gives them, and what the
// parent hears of them.
#include "listview_test_support.h"
#include "unit_text.h"
#include "platform_marks.h"

#if !defined(_WIN32)
#include "device/clock.h" // our layer's clock: the Win32 build has none to hold
#endif

namespace lvtest
{
namespace
{

constexpr UINT kSelFocus = LVIS_SELECTED | LVIS_FOCUSED;

// Taps land on a row's check box, its text or its address.
class ListViewInput : public ListViewTest
{
  protected:
    void MakeHostList(int rows, DWORD style = LVS_SINGLESEL | LVS_SHOWSELALWAYS)
    {
        MakeCheckList(style, rows);
    }
};

TEST_F(ListViewInput, TapOnTheCheckBoxSwitchesItAndLeavesTheSelection)
{
    MakeHostList(3);
    SelectRow(0);
    Clear();
    TapRow(1, Where::CheckBox);
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(NM_CLICK, 1), Changing(1, kImage1, kImage2),
                                          Changed(1, kImage1, kImage2)}));
    EXPECT_EQ(State(1), kImage2);
    EXPECT_EQ(State(0), kImage1 | LVIS_SELECTED);
    EXPECT_NE(GetFocus(), m_list) << "a tap on the box does not take the keyboard focus";
    Clear();
    TapRow(1, Where::CheckBox);
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{Changed(1, kImage2, kImage1)}));
    EXPECT_EQ(State(1), kImage1);
}

TEST_F(ListViewInput, TapOnARowSelectsFocusesAndTakesTheKeyboardFocus)
{
    MakeHostList(3);
    TapRow(1, Where::Text);
    EXPECT_EQ(Notes(), (std::vector<Note>{Changing(1, kImage1, kImage1 | kSelFocus),
                                          Changed(1, kImage1, kImage1 | kSelFocus),
                                          Code(NM_SETFOCUS), Code(NM_CLICK, 1)}));
    EXPECT_EQ(GetFocus(), m_list);
    Clear();
    TapRow(2, Where::Text);
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{
                                  Changed(1, kImage1 | kSelFocus, kImage1 | LVIS_FOCUSED),
                                  Changed(1, kImage1 | LVIS_FOCUSED, kImage1),
                                  Changed(2, kImage1, kImage1 | kSelFocus),
                              }));
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 2);
    Clear();
    TapRow(2, Where::Text); // again: nothing changes
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(NM_CLICK, 2)}));
    Clear();
    TapRow(4, Where::Text); // below the last row: the selection goes
    EXPECT_EQ(ChangedNotes(),
              (std::vector<Note>{Changed(2, kImage1 | kSelFocus, kImage1 | LVIS_FOCUSED)}));
    EXPECT_EQ(Notes().back(), Code(NM_CLICK, -1));
}

// Without LVS_EX_FULLROWSELECT a row is its check box and its label: a
// point on its address lies beside the rows for LVM_HITTEST, and on the
// row's second column for LVM_SUBITEMHITTEST; with it the whole row is
// the row's.
TEST_F(ListViewInput, HitTestsFindTheRowOnItsLabelAndTheCellAnywhere)
{
    MakeHostList(3);
    int y = RowY(1);
    struct Case {
        POINT pt;
        int row; // LVM_HITTEST
        UINT flags;
        int fullRow; // LVM_HITTEST with LVS_EX_FULLROWSELECT
        UINT fullFlags;
        int cell; // LVM_SUBITEMHITTEST, either way
        int subItem;
    } cases[] = {
        {RowPoint(1, Where::CheckBox), 1, LVHT_ONITEMSTATEICON, 1, LVHT_ONITEMSTATEICON, 1, 0},
        {RowPoint(1, Where::Text), 1, LVHT_ONITEMLABEL, 1, LVHT_ONITEMLABEL, 1, 0},
        {POINT{X(22), y}, -1, LVHT_NOWHERE, 1, LVHT_ONITEM, 1, 1},          // the address
        {POINT{X(35), y}, -1, LVHT_NOWHERE, -1, LVHT_NOWHERE, -1, -2},      // right of the columns
        {POINT{X(5), RowY(4)}, -1, LVHT_NOWHERE, -1, LVHT_NOWHERE, -1, -2}, // below the rows
    };
    for (DWORD style : {DWORD{0}, DWORD{LVS_EX_FULLROWSELECT}}) {
        SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, style);
        bool full = style != 0;
        for (const Case &c : cases) {
            LVHITTESTINFO hit = {};
            hit.pt = c.pt;
            EXPECT_EQ(SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)),
                      full ? c.fullRow : c.row)
                << c.pt.x << "," << c.pt.y << " style " << style;
            EXPECT_EQ(hit.flags, full ? c.fullFlags : c.flags) << c.pt.x << " style " << style;
            LVHITTESTINFO cell = {};
            cell.pt = c.pt;
            EXPECT_EQ(SendMessageW(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&cell)),
                      c.cell)
                << c.pt.x << "," << c.pt.y << " style " << style;
            EXPECT_EQ(cell.iItem, c.cell) << c.pt.x << " style " << style;
            if (c.subItem >= 0) {
                EXPECT_EQ(cell.iSubItem, c.subItem) << c.pt.x << " style " << style;
                EXPECT_EQ(cell.flags,
                          static_cast<UINT>(c.subItem == 0 ? hit.flags : LVHT_ONITEMLABEL))
                    << c.pt.x << " style " << style;
            } else {
                EXPECT_EQ(cell.flags, static_cast<UINT>(LVHT_NOWHERE)) << c.pt.x;
            }
        }
    }
}

// So a tap on the address of a row takes the selection away, as one
// beside the rows does, and leaves the focus state where it was; NM_CLICK
// names the row and column tapped. With LVS_EX_FULLROWSELECT it selects
// the row.
TEST_F(ListViewInput, TapOnTheAddressSelectsTheRowOnlyWithFullRowSelect)
{
    MakeHostList(3);
    TapRow(1, Where::Text);
    Clear();
    TapRow(2, Where::Address);
    EXPECT_EQ(ChangedNotes(),
              (std::vector<Note>{Changed(1, kImage1 | kSelFocus, kImage1 | LVIS_FOCUSED)}));
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(Notes().back(), Code(NM_CLICK, 2));

    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    Clear();
    TapRow(2, Where::Address);
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(State(2), kImage1 | kSelFocus);
    EXPECT_EQ(State(1), kImage1);
    EXPECT_EQ(Notes().back(), Code(NM_CLICK, 2));
}

TEST_F(ListViewInput, TapOnASelectedButUnfocusedRowGivesItTheFocusState)
{
    DIFFERS_ON_WIN32("Wine's list view leaves the focus state where it was when the tapped row "
                     "of a single-selection list is already selected");
    MakeHostList(2);
    SelectRow(1); // as the program restores a selection: no focus state
    Clear();
    TapRow(1, Where::Text);
    EXPECT_EQ(State(1), kImage1 | kSelFocus);
}

TEST_F(ListViewInput, TapInAMultipleSelectionListLeavesOnlyTheTappedRow)
{
    MakeHostList(3, 0);
    SelectRow(0);
    SetState(2, kSelFocus, kSelFocus);
    TapRow(2, Where::Text);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(State(2), kImage1 | kSelFocus);
    EXPECT_EQ(State(0), kImage1);
}

TEST_F(ListViewInput, SpaceSwitchesTheFocusedRowsCheckBox)
{
    MakeHostList(3);
    TapRow(0, Where::Text);
    Clear();
    Key(VK_SPACE);
    EXPECT_EQ(Notes().front(), Code(LVN_KEYDOWN, VK_SPACE));
    EXPECT_EQ(ChangedNotes(),
              (std::vector<Note>{Changed(0, kImage1 | kSelFocus, kImage2 | kSelFocus)}));
    Clear();
    Key(VK_SPACE);
    EXPECT_EQ(ChangedNotes(),
              (std::vector<Note>{Changed(0, kImage2 | kSelFocus, kImage1 | kSelFocus)}));
}

TEST_F(ListViewInput, SpaceOnAFocusedRowThatIsNotSelectedSwitchesThenSelectsIt)
{
    DIFFERS_ON_WIN32("Wine's list view announces one more change of the row, its states "
                     "running from selected and focused to selected");
    MakeHostList(3);
    TapRow(0, Where::Text);
    SetState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    Clear();
    Key(VK_SPACE);
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{
                                  Changed(2, kImage1 | LVIS_FOCUSED, kImage2 | LVIS_FOCUSED),
                                  Changed(0, kImage1 | LVIS_SELECTED, kImage1),
                                  Changed(2, kImage2 | LVIS_FOCUSED, kImage2 | kSelFocus),
                              }));
}

TEST_F(ListViewInput, SpaceWithoutAFocusedRowOrCheckBoxesChangesNothing)
{
    MakeHostList(3);
    Key(VK_SPACE);
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(LVN_KEYDOWN, VK_SPACE)}));
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    SetState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    UINT before = State(0, LVIS_STATEIMAGEMASK);
    Key(VK_SPACE);
    EXPECT_EQ(State(0, LVIS_STATEIMAGEMASK), before);
}

TEST_F(ListViewInput, VetoedTapLeavesTheCheckBox)
{
    MakeHostList(2);
    onNotify = [](const NMHDR *h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
    TapRow(0, Where::CheckBox);
    EXPECT_EQ(State(0), kImage1);
    EXPECT_EQ(ChangedNotes(), std::vector<Note>{});
}

TEST_F(ListViewInput, KeysMoveFocusAndSelectionAndScroll)
{
    MakeHostList(20);
    struct Step {
        int key;
        int focus;
        int top;
    } steps[] = {
        {VK_UP, -1, 0}, // nothing focused yet: nowhere to go up to
        {VK_DOWN, 0, 0},   {VK_DOWN, 1, 0},  {VK_DOWN, 2, 0},    {VK_END, 19, 15},
        {VK_DOWN, 19, 15}, {VK_HOME, 0, 0},  {VK_UP, 0, 0},      {VK_NEXT, 4, 0},
        {VK_NEXT, 8, 4},   {VK_PRIOR, 4, 4}, {VK_PRIOR, 0, 0},   {VK_NEXT, 4, 0},
        {VK_DOWN, 5, 1},   {VK_END, 19, 15}, {VK_PRIOR, 15, 15}, {VK_PRIOR, 11, 11},
    };
    for (const Step &step : steps) {
        Clear();
        Key(step.key);
        EXPECT_EQ(Notes().front(), Code(LVN_KEYDOWN, step.key));
        EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), step.focus) << "key " << step.key;
        EXPECT_EQ(NextItem(-1, LVNI_SELECTED), step.focus) << "key " << step.key;
        EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), step.focus < 0 ? 0 : 1);
        EXPECT_EQ(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0), step.top) << "key " << step.key;
        auto changed = ChangedNotes();
        if (!changed.empty()) {
            // The last report is always the row that now has the selection.
            EXPECT_EQ(changed.back().item, step.focus);
            EXPECT_EQ(changed.back().newState & kSelFocus, kSelFocus);
        }
    }
}

TEST_F(ListViewInput, WheelScrollsThreeRowsANotch)
{
    DIFFERS_ON_WIN32("Wine's list view scrolls a row for half a notch already");
    MakeHostList(20);
    SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0), 3);
    SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, -60), 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0), 3) << "half a notch";
    SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, -60), 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0), 6);
    SendMessageW(m_list, WM_MOUSEWHEEL, MAKEWPARAM(0, 1200), 0);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETTOPINDEX, 0, 0), 0);
}

#if !defined(_WIN32)
// Typed characters select a row with the very notifications a key press
// that selects it sends; the device's clock, held here, parts the prefixes.
TEST_F(ListViewInput, TypedCharactersSelectTheRowAsAKeyPressWould)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns();
    const WCHAR *names[] = {TEXT("alpha"), TEXT("beta"), TEXT("Bravo"), TEXT("w1"),
                            TEXT("w99"),   TEXT("w999"), TEXT("x-ray")};
    for (int i = 0; i < 7; ++i)
        Insert(i, names[i]);
    wce::device::HoldClock();
    auto type = [&](WCHAR c) { SendMessageW(m_list, WM_CHAR, c, 1); };

    // Down from w1 to w99, and the same step taken by typing w, compared.
    type(TEXT('w'));
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 3);
    Clear();
    Key(VK_DOWN);
    std::vector<Note> byKey = Notes();
    Key(VK_UP);
    Clear();
    wce::device::AdvanceClock(2000);
    type(TEXT('w'));
    std::vector<Note> byTyping = Notes();
    ASSERT_FALSE(byKey.empty());
    EXPECT_EQ(byKey.front(), Code(LVN_KEYDOWN, VK_DOWN));
    byKey.erase(byKey.begin());
    EXPECT_EQ(byTyping, byKey);
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), 4);

    struct Step {
        DWORD pause; // milliseconds of the device's clock before the character
        WCHAR c;
        int focus; // the focused row after it
    } steps[] = {
        {0, TEXT('9'), 4},    {0, TEXT('9'), 4},
        {0, TEXT('9'), 5},                          // w9, w99 stay on w99, then w999
        {2000, TEXT('B'), 1}, {0, TEXT('r'), 2},    // a new prefix, case-blind: b, then br
        {2000, TEXT('q'), 2}, {0, TEXT('x'), 2},    // nothing starts with q or qx
        {2000, TEXT('x'), 6}, {2000, TEXT('A'), 0}, // around the end of the list
        {2000, TEXT('b'), 1}, {0, TEXT('b'), 2},    // b again and again steps through the b rows
        {0, TEXT('b'), 1},    {0, TEXT('\t'), 1},   // a control character searches nothing
        {2000, TEXT(' '), 1},                       // nor does a blank to start with
    };
    for (const Step &step : steps) {
        wce::device::AdvanceClock(step.pause);
        type(step.c);
        EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), step.focus) << "after " << char(step.c);
        EXPECT_EQ(NextItem(-1, LVNI_SELECTED), step.focus) << "after " << char(step.c);
    }
    // No key press notification, and nothing when no row matches.
    wce::device::AdvanceClock(2000);
    Clear();
    type(TEXT('z'));
    EXPECT_EQ(Notes(), std::vector<Note>{});
}

// The search over a list of several blocks of rows: from a row in the
// middle of one, round the end, up to the row it started from; letters
// whose folded form lies beyond 8 bits (y with diaeresis and its capital
// U+0178, the micro sign and the capital mu U+039C), accented ones, and a
// row of UTF-16 text.
TEST_F(ListViewInput, TypedCharactersFindRowsInEveryBlockAndRoundTheEnd)
{
    MakeList(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    AddColumns();
    std::vector<std::basic_string<WCHAR>> names;
    for (int i = 0; i < 700; ++i)
        names.push_back(test_support::Numbered(TEXT("row"), i));
    const struct {
        int row;
        std::basic_string<WCHAR> name;
    } special[] = {
        {3, {WCHAR(0xFF), WCHAR('e'), WCHAR('s')}},               // \u00FFes
        {130, {WCHAR(0xB5), WCHAR('m')}},                         // \u00B5m
        {131, {WCHAR(0xE9), WCHAR('t'), WCHAR('e')}},             // \u00E9te
        {400, {WCHAR(0x4E2D), WCHAR(0x6587), WCHAR('x')}},        // CJK, wide
        {401, {WCHAR(0xC9), WCHAR('T'), WCHAR('E'), WCHAR('2')}}, // \u00C9TE2
        {699, {WCHAR('z'), WCHAR('e'), WCHAR('d')}},
    };
    for (const auto &s : special)
        names[static_cast<size_t>(s.row)] = s.name;
    for (int i = 0; i < 700; ++i)
        Insert(i, names[static_cast<size_t>(i)].c_str());
    wce::device::HoldClock();
    auto type = [&](WCHAR c) { SendMessageW(m_list, WM_CHAR, c, 1); };

    struct Step {
        DWORD pause;
        WCHAR c;
        int focus;
    } steps[] = {
        {0, TEXT('Z'), 699},       {2000, WCHAR(0x178), 3},    // round the end to block 0
        {2000, WCHAR(0x39C), 130}, {2000, WCHAR(0xC9), 131},   // folded beyond 8 bits; accents
        {0, WCHAR('t'), 131},      {0, WCHAR('e'), 131},       // \u00E9te matches as it grows
        {0, WCHAR('2'), 401},      {2000, WCHAR(0xE9), 131},   // on to \u00C9TE2; round the end
        {2000, WCHAR(0xE9), 401},  {2000, WCHAR(0x4E2D), 400}, // round to the row before
        {0, WCHAR(0x6587), 400},   {2000, TEXT('r'), 402},     {2000, TEXT('R'), 403},
        {0, TEXT('o'), 403},       {0, TEXT('w'), 403},        {0, TEXT('6'), 600},
        {0, TEXT('9'), 690},       {0, TEXT('9'), 690}, // "row699" is not there: stays
        {2000, WCHAR(0xB5), 130},  {2000, TEXT('q'), 130},
    };
    for (const Step &step : steps) {
        wce::device::AdvanceClock(step.pause);
        type(step.c);
        EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), step.focus)
            << "after " << static_cast<unsigned>(step.c);
    }
}
#endif

TEST_F(ListViewInput, KeyboardFocusIsAnnounced)
{
    MakeHostList(1);
    SetFocus(m_list);
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(NM_SETFOCUS)}));
    Clear();
    SetFocus(m_parent);
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(NM_KILLFOCUS)}));
    EXPECT_EQ(SendMessageW(m_list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

} // namespace
} // namespace lvtest
