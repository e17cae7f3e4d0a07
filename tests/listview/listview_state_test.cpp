// Row states and the notifications that announce them, as message
// sequences recorded by the parent.
#include "listview_test_support.h"
#include "platform_marks.h"
#include "unit_text.h"

namespace lvtest
{
namespace
{

class ListViewState : public ListViewTest
{
};

// A row's state image sits in bits 12 to 15 of its state, so image 1 reads as 0x1000. The test
// sets the same image twice to tell asking apart from reporting: LVN_ITEMCHANGING comes both
// times, LVN_ITEMCHANGED only when the bits differ.
TEST_F(ListViewState, NewRowsOfACheckBoxListHaveStateImage1)
{
    MakeCheckList(0, 2);
    EXPECT_EQ(State(0, LVIS_STATEIMAGEMASK), kImage1);
    EXPECT_EQ(State(1), kImage1);

    // Setting image 1 again changes nothing and reports no change.
    ASSERT_TRUE(SetState(0, kImage1, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(ChangedNotes(), std::vector<Note>{});
    // Image 2 is a change from 0x1000 to 0x2000.
    ASSERT_TRUE(SetState(0, kImage2, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{Changed(0, kImage1, kImage2)}));
    Clear();
    ASSERT_TRUE(SetState(0, kImage2, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(ChangedNotes(), std::vector<Note>{});
    // Asking is still done for a change that changes nothing, as comctl32 does.
    EXPECT_EQ(Notes(), (std::vector<Note>{Changing(0, kImage2, kImage2)}));
}

TEST_F(ListViewState, ItemChangedOnlyWhenTheRowReallyChanges)
{
    MakeCheckList(0, 3);
    struct Step {
        const char *what;
        int row;
        UINT state;
        UINT mask;
        std::vector<Note> changed;
    } steps[] = {
        {"select", 1, LVIS_SELECTED, LVIS_SELECTED, {Changed(1, kImage1, kImage1 | LVIS_SELECTED)}},
        {"select again", 1, LVIS_SELECTED, LVIS_SELECTED, {}},
        {"mask without the bit", 1, 0, LVIS_FOCUSED, {}},
        {"state outside the mask", 1, 0, 0, {}},
        {"focus",
         1,
         LVIS_FOCUSED,
         LVIS_FOCUSED,
         {Changed(1, kImage1 | LVIS_SELECTED, kImage1 | LVIS_SELECTED | LVIS_FOCUSED)}},
        {"all at once",
         2,
         LVIS_SELECTED | kImage2,
         LVIS_SELECTED | LVIS_STATEIMAGEMASK,
         {Changed(2, kImage1, kImage2 | LVIS_SELECTED)}},
        {"deselect all",
         -1,
         0,
         LVIS_SELECTED,
         {Changed(1, kImage1 | LVIS_SELECTED | LVIS_FOCUSED, kImage1 | LVIS_FOCUSED),
          Changed(2, kImage2 | LVIS_SELECTED, kImage2)}},
        {"deselect all, none selected", -1, 0, LVIS_SELECTED, {}},
    };
    for (const Step &step : steps) {
        Clear();
        EXPECT_TRUE(SetState(step.row, step.state, step.mask)) << step.what;
        EXPECT_EQ(ChangedNotes(), step.changed) << step.what;
    }
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 1);
}

TEST_F(ListViewState, TextAndParamChangesAreAnnouncedWithTheirFlag)
{
    MakeCheckList(0, 1);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<WCHAR *>(TEXT("host0"));
    ASSERT_TRUE(SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Notes(), (std::vector<Note>{TextChanging(0)})) << "same text: asked, not reported";
    Clear();
    item.pszText = const_cast<WCHAR *>(TEXT("renamed"));
    ASSERT_TRUE(SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Notes(), (std::vector<Note>{TextChanging(0), TextChanged(0)}));
    EXPECT_EQ(Text(0), TEXT("renamed"));
    Clear();
    item.mask = LVIF_PARAM;
    item.lParam = 42;
    ASSERT_TRUE(SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{Note{LVN_ITEMCHANGED, 0, 0, 0, LVIF_PARAM}}));
    LVITEMW get = {};
    get.mask = LVIF_PARAM | LVIF_STATE;
    get.stateMask = ~0u;
    ASSERT_TRUE(SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.lParam, 42);
    EXPECT_EQ(get.state, kImage1);
    // A vetoed text change keeps the old text and fails.
    onNotify = [](const NMHDR *h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<WCHAR *>(TEXT("refused"));
    EXPECT_FALSE(SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Text(0), TEXT("renamed"));
}

TEST_F(ListViewState, SingleSelectionDeselectsTheOtherRowFirst)
{
    MakeCheckList(LVS_SINGLESEL, 3);
    SelectRow(0);
    Clear();
    SelectRow(2);
    // The old row is deselected after row 2's state is stored, before row
    // 2 is reported: the last report is the newly selected row.
    EXPECT_EQ(Notes(), (std::vector<Note>{
                           Changing(2, kImage1, kImage1 | LVIS_SELECTED),
                           Changing(0, kImage1 | LVIS_SELECTED, kImage1),
                           Changed(0, kImage1 | LVIS_SELECTED, kImage1),
                           Changed(2, kImage1, kImage1 | LVIS_SELECTED),
                       }));
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), 2);
    // Selecting every row at once is refused in a single-selection list.
    EXPECT_FALSE(SetState(-1, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(ListViewState, MultipleSelectionKeepsOtherRows)
{
    MakeCheckList(0, 3);
    SelectRow(0);
    SelectRow(2);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_TRUE(SetState(-1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_FALSE(SetState(-1, LVIS_FOCUSED, LVIS_FOCUSED)) << "focusing all rows";
}

TEST_F(ListViewState, FocusMovesFromRowToRow)
{
    MakeCheckList(0, 3);
    SetState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    Clear();
    SetState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    // The old row gives up the focus before the new one is reported, so a parent following the
    // notes does not see two focused rows.
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{
                                  Changed(0, kImage1 | LVIS_FOCUSED, kImage1),
                                  Changed(2, kImage1, kImage1 | LVIS_FOCUSED),
                              }));
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 2);
    // Inserting at 0 pushes the focused row from position 2 to 3.
    Insert(0, TEXT("new"));
    EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), 3) << "the focus stays with its row";
}

TEST_F(ListViewState, DeletingTheFocusedRowLeavesNoRowFocused)
{
    DIFFERS_ON_WIN32("Wine's list view gives the focus to the row that takes the deleted "
                     "row's place, unannounced");
    MakeCheckList(0, 4);
    for (int row : {3, 1, 0}) {
        SetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
        Clear();
        SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
        EXPECT_EQ(Notes(), (std::vector<Note>{
                               Changing(row, kImage1 | LVIS_FOCUSED, kImage1),
                               Changed(row, kImage1 | LVIS_FOCUSED, kImage1),
                               Code(LVN_DELETEITEM, row),
                           }));
        EXPECT_EQ(NextItem(-1, LVNI_FOCUSED), -1) << "after deleting row " << row;
    }
}

// Rows 1 and 3 are selected and row 3 has the focus. The search leaves out its starting row, so
// from 1 the next selected row is 3 and from 3 there is none; -1 starts before the first row.
// LVNI_ABOVE searches towards row 0, and two state flags must both hold.
TEST_F(ListViewState, GetNextItem)
{
    MakeCheckList(0, 5);
    SelectRow(1);
    SelectRow(3);
    SetState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    struct Case {
        // May lie outside the list: 9 in a list of five rows finds nothing.
        int start;
        UINT flags;
        int expected;
    } cases[] = {
        {-1, LVNI_ALL, 0},
        {2, LVNI_ALL, 3},
        {4, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},
        {3, LVNI_FOCUSED, -1},
        {-1, LVNI_FOCUSED | LVNI_SELECTED, 3},
        {4, LVNI_ABOVE | LVNI_SELECTED, 3},
        {3, LVNI_ABOVE | LVNI_SELECTED, 1},
        {1, LVNI_ABOVE | LVNI_SELECTED, -1},
        {9, LVNI_ALL, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NextItem(c.start, c.flags), c.expected)
            << "start " << c.start << " flags 0x" << std::hex << c.flags;
}

TEST_F(ListViewState, ItemChangingAnsweredNonzeroPreventsTheChange)
{
    MakeCheckList(LVS_SINGLESEL, 2);
    onNotify = [](const NMHDR *h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
    EXPECT_FALSE(SetState(0, kImage2, LVIS_STATEIMAGEMASK));
    EXPECT_FALSE(SelectRow(1));
    EXPECT_EQ(State(0), kImage1);
    EXPECT_EQ(State(1), kImage1);
    // A refused change is asked about but not reported.
    EXPECT_EQ(ChangedNotes(), std::vector<Note>{});

    // A veto of one row only: row 0 may not lose its selection, so selecting
    // row 1 leaves both selected rather than losing row 1's change.
    onNotify = nullptr;
    SelectRow(0);
    // Set only after row 0 was selected, since this handler would refuse that change too.
    onNotify = [](const NMHDR *h) -> LRESULT {
        auto *nm = reinterpret_cast<const NMLISTVIEW *>(h);
        return h->code == LVN_ITEMCHANGING && nm->iItem == 0;
    };
    EXPECT_TRUE(SelectRow(1));
    EXPECT_EQ(State(0, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(State(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
}

TEST_F(ListViewState, ChangingTheListFromInsideItemChangedIsSafe)
{
    // As the program does: on a check box change it reads the row's texts,
    // then selects the row, all from inside LVN_ITEMCHANGED.
    MakeCheckList(LVS_SINGLESEL, 3);
    SelectRow(0);
    Clear();
    HWND list = m_list;
    std::vector<std::basic_string<WCHAR>> read;
    onNotify = [&](const NMHDR *h) -> LRESULT {
        auto *nm = reinterpret_cast<const NMLISTVIEW *>(h);
        if (h->code != LVN_ITEMCHANGED || nm->iItem < 0)
            return 0;
        WCHAR text[128] = {};
        LVITEMW get = {};
        get.pszText = text;
        get.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(nm->iItem),
                     reinterpret_cast<LPARAM>(&get));
        read.push_back(text);
        if (((nm->uNewState ^ nm->uOldState) & LVIS_STATEIMAGEMASK) == 0)
            return 0;
        LVITEMW select = {};
        select.mask = LVIF_STATE;
        select.iItem = nm->iItem;
        select.state = LVIS_SELECTED;
        select.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&select));
        return 0;
    };
    ASSERT_TRUE(SetState(2, kImage2, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{
                                  Changed(2, kImage1, kImage2),
                                  Changed(0, kImage1 | LVIS_SELECTED, kImage1),
                                  Changed(2, kImage2, kImage2 | LVIS_SELECTED),
                              }));
    EXPECT_EQ(read,
              (std::vector<std::basic_string<WCHAR>>{TEXT("host2"), TEXT("host0"), TEXT("host2")}));
    EXPECT_EQ(State(2), kImage2 | LVIS_SELECTED);
    EXPECT_EQ(State(0), kImage1);
}

// Harsher parents: whatever they do from inside a notification, the list
// neither touches a removed row nor a destroyed window.
TEST_F(ListViewState, EveryRowRemovedInsideItemChangingLeavesAnEmptyList)
{
    MakeCheckList(LVS_SINGLESEL, 4);
    HWND list = m_list;
    onNotify = [list](const NMHDR *h) -> LRESULT {
        if (h->code == LVN_ITEMCHANGING)
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        return 0;
    };
    SetState(3, kImage2, LVIS_STATEIMAGEMASK);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ListViewState, ChangeOfARowRemovedInsideItemChangingIsNotMade)
{
    DIFFERS_ON_WIN32("Wine's list view reports the change as made and announces it with "
                     "LVN_ITEMCHANGED for the row that is gone");
    MakeCheckList(LVS_SINGLESEL, 4);
    HWND list = m_list;
    onNotify = [list](const NMHDR *h) -> LRESULT {
        if (h->code == LVN_ITEMCHANGING)
            SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        return 0;
    };
    EXPECT_FALSE(SetState(3, kImage2, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(ChangedNotes(), std::vector<Note>{});
}

// The row is looked up again after LVN_ITEMCHANGING: a parent that
// inserts rows behind it meanwhile (enough to move the rows' storage and
// split their block) still sees the change made to that row and
// announced with its states, and the rows inserted keep theirs.
TEST_F(ListViewState, RowsInsertedInsideItemChangingLeaveTheChangeOnItsRow)
{
    MakeCheckList(0, 128);
    HWND list = m_list;
    bool inserted = false;
    onNotify = [list, &inserted](const NMHDR *h) -> LRESULT {
        if (h->code != LVN_ITEMCHANGING || inserted)
            return 0;
        inserted = true;
        for (int i = 0; i < 64; ++i) {
            std::basic_string<WCHAR> name = test_support::Numbered(TEXT("new"), i);
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            item.iItem = 6 + i;
            item.pszText = name.data();
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        return 0;
    };
    ASSERT_TRUE(SetState(5, kImage2, LVIS_STATEIMAGEMASK));
    EXPECT_EQ(ChangedNotes(), std::vector<Note>{Changed(5, kImage1, kImage2)});
    EXPECT_EQ(Count(), 192);
    EXPECT_EQ(Text(5), TEXT("host5"));
    EXPECT_EQ(State(5, LVIS_STATEIMAGEMASK), kImage2);
    EXPECT_EQ(Text(6), TEXT("new0"));
    EXPECT_EQ(State(6, LVIS_STATEIMAGEMASK), kImage1);
    EXPECT_EQ(Text(70), TEXT("host6"));
    EXPECT_EQ(State(70, LVIS_STATEIMAGEMASK), kImage1);
}

// The selection's count and its walk follow every state change, whether
// it keeps the selection (a check box's image, the focus) or moves it, on
// rows in the block last looked at and in others (a multiple-selection
// list of three blocks of rows; row 5 is looked at before each change).
TEST_F(ListViewState, SelectedCountFollowsChangesThatKeepOrMoveTheSelection)
{
    MakeCheckList(0, 300);
    struct Step {
        int row;
        UINT state, mask;
        int selectedCount, firstSelected, lastSelected;
    } steps[] = {
        {5, LVIS_SELECTED, LVIS_SELECTED, 1, 5, 5},
        {5, kImage2, LVIS_STATEIMAGEMASK, 1, 5, 5},     // kept, cursor's block
        {290, LVIS_SELECTED | kImage2, ~0u, 2, 5, 290}, // moved, another block
        {290, kImage1, LVIS_STATEIMAGEMASK, 2, 5, 290}, // kept, another block
        {200, LVIS_FOCUSED, LVIS_FOCUSED, 2, 5, 290},   // the focus only
        {200, LVIS_SELECTED, LVIS_SELECTED, 3, 5, 290}, // the focused row selected
        {5, 0, LVIS_SELECTED, 2, 200, 290},             // deselected in the cursor's block
        {6, kImage2 | LVIS_SELECTED, ~0u, 3, 6, 290},   // image and selection at once
        {290, kImage2, LVIS_SELECTED | LVIS_STATEIMAGEMASK, 2, 6, 200},
        {6, kImage1, LVIS_SELECTED | LVIS_STATEIMAGEMASK, 1, 200, 200},
    };
    for (const Step &step : steps) {
        Text(5); // the rows' look-up now stands on row 5's block
        ASSERT_TRUE(SetState(step.row, step.state, step.mask)) << step.row;
        EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), step.selectedCount)
            << "after row " << step.row << " got " << step.state;
        EXPECT_EQ(NextItem(-1, LVNI_SELECTED), step.firstSelected)
            << "after row " << step.row << " got " << step.state;
        EXPECT_EQ(NextItem(step.lastSelected, LVNI_SELECTED), -1)
            << "after row " << step.row << " got " << step.state;
        EXPECT_EQ(State(step.lastSelected, LVIS_SELECTED), UINT(LVIS_SELECTED))
            << "after row " << step.row << " got " << step.state;
    }
}

class ListViewRowRemovedUnderSelection : public ListViewState
{
  protected:
    // Selecting row 3 of 4 while row 0 is selected: the parent removes
    // row 3 when row 0's deselection is announced.
    void SelectRowRemovedMeanwhile()
    {
        MakeCheckList(LVS_SINGLESEL, 4);
        SelectRow(0);
        HWND list = m_list;
        onNotify = [list](const NMHDR *h) -> LRESULT {
            auto *nm = reinterpret_cast<const NMLISTVIEW *>(h);
            if (h->code == LVN_ITEMCHANGED && nm->iItem == 0)
                SendMessageW(list, LVM_DELETEITEM, 3, 0);
            return 0;
        };
        EXPECT_TRUE(SelectRow(3));
    }
};

TEST_F(ListViewRowRemovedUnderSelection, NoRemainingRowIsSelected)
{
    SelectRowRemovedMeanwhile();
    EXPECT_EQ(Count(), 3);
    // Rows 0 to 2 are left, each with image 1 and no selection: row 0 lost its own, and row 3's
    // went with the row.
    for (int row = 0; row < Count(); ++row)
        EXPECT_EQ(State(row), kImage1) << "row " << row;
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), -1);
}

TEST_F(ListViewRowRemovedUnderSelection, SelectedCountIsZero)
{
    DIFFERS_ON_WIN32("Wine's list view still counts one selected row, although no row is");
    SelectRowRemovedMeanwhile();
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListViewState, WindowDestroyedInsideItemChanged)
{
    MakeCheckList(LVS_SINGLESEL, 4);
    HWND list = m_list;
    onNotify = [list](const NMHDR *h) -> LRESULT {
        if (h->code == LVN_ITEMCHANGED)
            DestroyWindow(list);
        return 0;
    };
    SetState(1, kImage2, LVIS_STATEIMAGEMASK);
    EXPECT_FALSE(IsWindow(list));
}

} // namespace
} // namespace lvtest
