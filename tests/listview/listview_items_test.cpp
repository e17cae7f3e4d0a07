// Items, subitems, texts and columns of the list view, through its messages.
#include "listview_test_support.h"
#include "unit_text.h"

#include "dialog/test_template.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lvtest
{
namespace
{

// Creation before registration can be tried only while the class is still unknown, so that check
// is conditional; the calls after it run in either case. The two refused calls come before the
// valid one, whose success shows that a refusal does not stop a later registration.
TEST(ListViewClass, ExistsOnlyAfterInitCommonControlsEx)
{
    // Each test runs in its own process under ctest; when run together an
    // earlier test may have registered the class already.
    WNDCLASSW wc = {};
    // With a null instance the lookup finds classes registered for every module. If it succeeds, a
    // window could be created, and the expectation of nullptr inside would not hold.
    if (!GetClassInfoW(nullptr, WC_LISTVIEWW, &wc)) {
        EXPECT_EQ(CreateWindowExW(0, WC_LISTVIEWW, TEXT(""), WS_POPUP, 0, 0, 10, 5, nullptr,
                                  nullptr, nullptr, nullptr),
                  nullptr);
    }
    // The class flag is a valid one and only the size is off, by 4 bytes, so a refusal can come
    // from nothing but the size check.
    INITCOMMONCONTROLSEX wrongSize = {sizeof(wrongSize) + 4, ICC_LISTVIEW_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&wrongSize));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    ASSERT_TRUE(InitCommonControlsEx(&icc)); // a second call is harmless
    // WS_POPUP lets the list stand without a parent; a WS_CHILD window could not be created with a
    // null one.
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, TEXT(""), WS_POPUP | LVS_REPORT, 0, 0, 10, 5,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The literal name matters beyond the WC_LISTVIEWW macro: a dialog template names its
    // controls' classes by text, as the next test does. The name has 13 characters, so 32 leaves
    // room for it and its terminator.
    WCHAR name[32] = {};
    GetClassNameW(list, name, 32);
    EXPECT_TEXT_EQ(name, TEXT("SysListView32"));
    DestroyWindow(list);
}

// TRUE for WM_INITDIALOG lets the dialog manager set the first keyboard focus itself; FALSE for
// the rest leaves each message to the default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

// One control of an unknown class makes the creation of the whole dialog fail, so a null dialog is
// the sign that the class is missing. Once it is registered, the same template buffer is used
// again, and the control's size and page are measured on the result.
TEST(ListViewClass, ADialogNamingItIsCreatedOnlyAfterInitCommonControlsEx)
{
    dialog_test::Dialog d;
    // The last four numbers are x, y, width and height in dialog units. The width and height, 208
    // and 70, appear again in the expected rectangle below, and 1014 in GetDlgItem; change them
    // together.
    d.items.push_back({std::basic_string<WCHAR>(TEXT("SysListView32")),
                       std::basic_string<WCHAR>(TEXT("List1")), 1014,
                       WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL,
                       4, 22, 208, 70});
    dialog_test::TemplateBuffer buffer(d);
    WNDCLASSW wc = {};
    if (!GetClassInfoW(nullptr, WC_LISTVIEWW, &wc)) {
        EXPECT_EQ(CreateDialogIndirectParamW(nullptr, buffer.Get(), nullptr, PlainDialogProc, 0),
                  nullptr);
    }
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    HWND dialog = CreateDialogIndirectParamW(nullptr, buffer.Get(), nullptr, PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1014);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageW(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    // The control has the template's size in dialog units (the size scaled
    // on its own, not the difference of its scaled edges).
    RECT expected = {0, 0, 208, 70};
    // The rectangle starts at 0,0, so its right and bottom are the scaled size itself. Scaling the
    // edges can give another result: with a vertical base unit of 15 pixels, 70 units make 131,
    // but the edges 22 and 92 make 41 and 173, which are 132 apart.
    ASSERT_TRUE(MapDialogRect(dialog, &expected));
    RECT window = {};
    GetWindowRect(list, &window);
    EXPECT_EQ(window.right - window.left, expected.right - expected.left);
    EXPECT_EQ(window.bottom - window.top, expected.bottom - expected.top);
    // A page is as many whole rows as fit below the header.
    WCHAR text[] = TEXT("a");
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.pszText = text;
    // The page is worked out from a real row's rectangle, so the list needs one item first; an
    // empty list has no rectangle to give.
    ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    RECT row = {};
    // The left member carries the request in, here the bounds of the whole row, and is overwritten
    // by the answer. It has to be set again before any further call with the same rectangle.
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    RECT client = {};
    GetClientRect(list, &client);
    // The row's height is the divisor below, so a zero height must end the test here.
    ASSERT_GT(row.bottom, row.top);
    // The top of row 0 is where the header ends, and the integer division drops a row that is only
    // partly visible. With a client bottom of 100, a row top of 20 and a height of 18, 80 / 18
    // gives 4.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0),
              (client.bottom - row.top) / (row.bottom - row.top));
    DestroyWindow(dialog);
}

// It adds nothing to the shared fixture and only gives these tests a suite name of their own.
class ListViewItems : public ListViewTest
{
};

TEST_F(ListViewItems, InsertReturnsTheRealPositionAndAppendsPastTheEnd)
{
    MakeList(LVS_REPORT);
    AddColumns();
    // The cases build on one another, so their order matters. After b, the 5 is cut to 1 and d is
    // appended; c at 1 pushes d down, a at 0 pushes all three, and 100 becomes 4 for e. The -1 is
    // refused and adds nothing, and d2 at 4 then goes in before e.
    struct Case {
        int asked;
        const WCHAR *text;
        int expected;
    } cases[] = {
        {0, TEXT("b"), 0},   {5, TEXT("d"), 1},   {1, TEXT("c"), 1},  {0, TEXT("a"), 0},
        {100, TEXT("e"), 4}, {-1, TEXT("x"), -1}, {4, TEXT("d2"), 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Insert(c.asked, c.text), c.expected) << "asked " << c.asked;
    const WCHAR *order[] = {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d"), TEXT("d2"), TEXT("e")};
    ASSERT_EQ(Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Text(i), order[i]) << "row " << i;

    LVITEMW subitem = {};
    subitem.mask = LVIF_TEXT;
    subitem.iItem = 0;
    subitem.iSubItem = 1;
    EXPECT_EQ(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&subitem)), -1)
        << "a subitem cannot be inserted";
    EXPECT_EQ(SendMessageW(m_list, LVM_INSERTITEMW, 0, 0), -1);
    // Neither refused insert, the subitem nor the null item, may have left a row behind.
    EXPECT_EQ(Count(), 6);
}

TEST_F(ListViewItems, InsertSendsInsertItemAndNoChangeNotifications)
{
    MakeList(LVS_REPORT);
    AddColumns();
    Insert(0, TEXT("a"));
    // Asked for at 9 in a list of one row, b lands at 1, and the notification has to name that
    // real position and not the 9.
    Insert(9, TEXT("b"));
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(LVN_INSERTITEM, 0), Code(LVN_INSERTITEM, 1)}));
}

// Row 0 is inserted after the subitems are set, so the checks show that a row's cells travel with
// it and that the new row starts with an empty subitem. Column 2 and row 7 do not exist, and
// setting a text there fails instead of growing the list.
TEST_F(ListViewItems, SubitemTextsAreKeptPerRowAndColumn)
{
    MakeList(LVS_REPORT);
    AddColumns();
    Insert(0, TEXT("alpha"));
    Insert(1, TEXT("beta"));
    EXPECT_TRUE(SetSubItem(0, 1, TEXT("10.0.0.1")));
    EXPECT_TRUE(SetSubItem(1, 1, TEXT("10.0.0.2")));
    Insert(0, TEXT("first")); // moves the others down, their subitems with them
    EXPECT_EQ(Text(0), TEXT("first"));
    EXPECT_EQ(Text(0, 1), TEXT(""));
    EXPECT_EQ(Text(1, 1), TEXT("10.0.0.1"));
    EXPECT_EQ(Text(2), TEXT("beta"));
    EXPECT_EQ(Text(2, 1), TEXT("10.0.0.2"));
    EXPECT_FALSE(SetSubItem(0, 2, TEXT("no column 2")));
    EXPECT_FALSE(SetSubItem(7, 1, TEXT("no row 7")));

    // LVM_SETITEMTEXT reaches item and subitem texts alike.
    LVITEMW item = {};
    // This message takes the row from wParam and only the column from the structure; iItem stays 0
    // here although row 2 is the one changed.
    item.iSubItem = 1;
    item.pszText = const_cast<WCHAR *>(TEXT("192.168.1.1"));
    EXPECT_TRUE(SendMessageW(m_list, LVM_SETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item)));
    item.iSubItem = 0;
    item.pszText = const_cast<WCHAR *>(TEXT("gamma"));
    EXPECT_TRUE(SendMessageW(m_list, LVM_SETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Text(2), TEXT("gamma"));
    EXPECT_EQ(Text(2, 1), TEXT("192.168.1.1"));
    // Changing the subitem text notified no one; only the item text did.
    EXPECT_EQ(ChangedNotes(), (std::vector<Note>{TextChanged(2)}));
}

// The capacity counts the terminator: 7 just holds the six letters of abcdef, 6 cuts it to abcde,
// and 1 leaves room for an empty text alone.
TEST_F(ListViewItems, GetItemTextCopiesAtMostCapacityMinusOne)
{
    MakeList(LVS_REPORT);
    AddColumns();
    std::basic_string<WCHAR> longName(200, TEXT('h'));
    Insert(0, longName.c_str());
    Insert(1, TEXT("abcdef"));
    struct Case {
        int row;
        int capacity;
        std::basic_string<WCHAR> expected;
    } cases[] = {
        {1, 128, TEXT("abcdef")}, {1, 7, TEXT("abcdef")},
        {1, 6, TEXT("abcde")},    {1, 4, TEXT("abc")},
        {1, 1, TEXT("")},         {0, 128, std::basic_string<WCHAR>(127, TEXT('h'))},
    };
    for (const Case &c : cases) {
        // The largest capacity tried is 128, so the buffer needs at least 129 units for the guard
        // at buffer[c.capacity] to lie inside it.
        WCHAR buffer[130];
        // Every unit starts as a mark, so one written just beyond the stated capacity shows up as
        // a lost '#'.
        std::fill(std::begin(buffer), std::end(buffer), TEXT('#'));
        LVITEMW item = {};
        item.pszText = buffer;
        item.cchTextMax = c.capacity;
        LRESULT length = SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(c.row),
                                      reinterpret_cast<LPARAM>(&item));
        // The message returns the length copied, not the length stored: row 0 holds 200
        // characters, but a capacity of 128 gives 127.
        EXPECT_EQ(length, static_cast<LRESULT>(c.expected.size())) << "capacity " << c.capacity;
        EXPECT_EQ(std::basic_string<WCHAR>(buffer), c.expected) << "capacity " << c.capacity;
        EXPECT_EQ(buffer[c.capacity], TEXT('#')) << "wrote past capacity " << c.capacity;
    }
    // The whole text is kept, whatever a reader's buffer.
    LVITEMW item = {};
    WCHAR big[256] = {};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.pszText = big;
    item.cchTextMax = 256;
    ASSERT_TRUE(SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::basic_string<WCHAR>(big), longName);
}

// Deleting one selected row and deleting all rows differ in what the parent hears. The first
// reports the lost selection before the row goes; the second says nothing of it, though row 0 is
// selected, yet the selected count must still fall to 0.
TEST_F(ListViewItems, DeleteItemAndDeleteAllItems)
{
    MakeList(LVS_REPORT);
    AddColumns();
    for (int i = 0; i < 3; ++i)
        Insert(i, (test_support::Numbered(TEXT("row"), i)).c_str());
    SelectRow(1);
    Clear();
    ASSERT_TRUE(SendMessageW(m_list, LVM_DELETEITEM, 1, 0));
    // The selection goes first, announced, then the row.
    EXPECT_EQ(Notes(), (std::vector<Note>{Changing(1, LVIS_SELECTED, 0),
                                          Changed(1, LVIS_SELECTED, 0), Code(LVN_DELETEITEM, 1)}));
    EXPECT_EQ(Text(1), TEXT("row2"));
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_FALSE(SendMessageW(m_list, LVM_DELETEITEM, 5, 0));

    SelectRow(0);
    Clear();
    ASSERT_TRUE(SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0));
    // No change notifications, one LVN_DELETEITEM per row, from the last.
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(LVN_DELETEALLITEMS, -1), Code(LVN_DELETEITEM, 1),
                                          Code(LVN_DELETEITEM, 0)}));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(NextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListViewItems, DeleteAllItemsAnsweredTrueSendsNoPerRowNotification)
{
    MakeList(LVS_REPORT);
    for (int i = 0; i < 4; ++i)
        Insert(i, TEXT("x"));
    Clear();
    // The handler's result is the parent's answer to the list. Only LVN_DELETEALLITEMS is answered
    // with 1, which tells the list to skip the LVN_DELETEITEM for each row; the rows are deleted
    // all the same.
    onNotify = [](const NMHDR *h) -> LRESULT { return h->code == LVN_DELETEALLITEMS; };
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Notes(), (std::vector<Note>{Code(LVN_DELETEALLITEMS, -1)}));
    EXPECT_EQ(Count(), 0);
}

TEST_F(ListViewItems, ColumnsInsertGetAndSet)
{
    MakeList(LVS_REPORT);
    WCHAR title[] = TEXT("Name");
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
    column.cx = 12;
    column.fmt = LVCFMT_LEFT;
    column.pszText = title;
    // There are no columns yet, so the 7 is brought down to position 0, and the return value gives
    // the position really used.
    EXPECT_EQ(SendMessageW(m_list, LVM_INSERTCOLUMNW, 7, reinterpret_cast<LPARAM>(&column)), 0)
        << "past the end appends";
    column.fmt = LVCFMT_RIGHT;
    column.cx = 9;
    EXPECT_EQ(SendMessageW(m_list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
    EXPECT_EQ(SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, 0), -1);

    // Three units hold two characters and the terminator, so the title Name comes back as Na.
    WCHAR buffer[3] = {};
    LVCOLUMNW out = {};
    // LVCF_SUBITEM is asked for here although neither insert set it, to show the value a column
    // has by default.
    out.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
    out.pszText = buffer;
    out.cchTextMax = 3;
    ASSERT_TRUE(SendMessageW(m_list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&out)));
    EXPECT_EQ(out.cx, 9);
    EXPECT_EQ(out.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(out.iSubItem, 0) << "the column was given no subitem";
    EXPECT_TEXT_EQ(buffer, TEXT("Na"));
    EXPECT_FALSE(SendMessageW(m_list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&out)));

    LVCOLUMNW width = {};
    // The mask names the width alone, so the zeroed format and null text in this structure do not
    // count as new values.
    width.mask = LVCF_WIDTH;
    width.cx = 20;
    ASSERT_TRUE(SendMessageW(m_list, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&width)));
    EXPECT_EQ(SendMessageW(m_list, LVM_GETCOLUMNWIDTH, 0, 0), 20);
}

// One row is changed step by step while its neighbouring cells are read back: a column is put
// between them, a very long text is set in the middle, and that text is emptied again. Row 1
// starts with no subitem set, so reading it past its last cell must give an empty text.
TEST_F(ListViewItems, CellsKeepTheirTextsAsColumnsAndLongTextsArrive)
{
    MakeList(LVS_REPORT);
    AddColumns();
    ASSERT_EQ(Insert(0, TEXT("alpha")), 0);
    ASSERT_TRUE(SetSubItem(0, 1, TEXT("10.0.0.1")));
    ASSERT_EQ(Insert(1, TEXT("beta")), 1);

    // A column inserted between others moves the later cells up by one.
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 5;
    ASSERT_EQ(SendMessageW(m_list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
    EXPECT_EQ(Text(0, 0), TEXT("alpha"));
    EXPECT_EQ(Text(0, 1), TEXT(""));
    EXPECT_EQ(Text(0, 2), TEXT("10.0.0.1"));
    EXPECT_EQ(Text(1, 0), TEXT("beta"));
    EXPECT_EQ(Text(1, 2), TEXT(""));

    // A subitem past a row's last cell leaves the ones between empty.
    ASSERT_TRUE(SetSubItem(1, 2, TEXT("10.0.0.2")));
    EXPECT_EQ(Text(1, 0), TEXT("beta"));
    EXPECT_EQ(Text(1, 1), TEXT(""));
    EXPECT_EQ(Text(1, 2), TEXT("10.0.0.2"));

    // A text longer than 32,767 characters is kept whole beside the others.
    std::basic_string<WCHAR> longText(40000, TEXT('x'));
    // The different last character marks the true end of the text, so a tail that was lost or
    // taken from elsewhere cannot pass for the right one.
    longText.back() = TEXT('y');
    ASSERT_TRUE(SetSubItem(0, 1, longText.c_str()));
    // One unit more than the text, for the terminator; without it the read would stop at 39,999
    // characters.
    std::vector<WCHAR> buffer(longText.size() + 1);
    LVITEMW item = {};
    item.iSubItem = 1;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    EXPECT_EQ(SendMessageW(m_list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item)),
              static_cast<LRESULT>(longText.size()));
    EXPECT_EQ(std::basic_string<WCHAR>(buffer.data()), longText);
    EXPECT_EQ(Text(0, 0), TEXT("alpha"));
    EXPECT_EQ(Text(0, 2), TEXT("10.0.0.1"));

    // Going from 40,000 characters to none must leave the cell behind it readable, as growing did.
    ASSERT_TRUE(SetSubItem(0, 1, TEXT("")));
    EXPECT_EQ(Text(0, 1), TEXT(""));
    EXPECT_EQ(Text(0, 2), TEXT("10.0.0.1"));
}

// A text of the given UTF-16 units.
std::basic_string<WCHAR> UnitText(std::initializer_list<unsigned> units)
{
    // Units go in as plain numbers, so a text can hold half of a surrogate pair, which stands for
    // no character by itself.
    std::basic_string<WCHAR> text;
    for (unsigned unit : units)
        text.push_back(static_cast<WCHAR>(unit));
    return text;
}

TEST_F(ListViewItems, CellsKeepEveryUnitOfTheirTexts)
{
    // Units below U+0100 and above it, in the same row and in rows of
    // their own; then each row's cells set again to texts of the other kind.
    const std::basic_string<WCHAR> latin = UnitText({'h', 0xE9, 0xFF, 0x80, '.', 'n', 'e', 't'});
    // 0x100 is the first unit that does not fit in 8 bits, and 0xD83D with 0xDE00 is one character
    // in two units; both halves have to come back.
    const std::basic_string<WCHAR> wide = UnitText({0x100, 0x65E5, 0xD83D, 0xDE00, 0xFFFD});
    const std::basic_string<WCHAR> cyrillic = UnitText({0x41C, 0x438, 0x440});
    // A low surrogate with no high one before it is not valid UTF-16, yet the list must return it
    // as it was given and not replace it.
    const std::basic_string<WCHAR> loneHalf = UnitText({'a', 0xDC00, 'b'});
    const std::basic_string<WCHAR> ascii = TEXT("10.0.0.1");
    const std::basic_string<WCHAR> longLatin(300, static_cast<WCHAR>(0xE0));
    // The first 299 units fit in 8 bits and only the five at the end do not, so the kind of the
    // text cannot be told from its beginning.
    const std::basic_string<WCHAR> longWide = std::basic_string<WCHAR>(299, TEXT('w')) + wide;
    struct Case {
        std::basic_string<WCHAR> name, address, nextName, nextAddress;
    } cases[] = {
        {latin, ascii, wide, ascii},        {wide, ascii, latin, latin},
        {latin, wide, ascii, ascii},        {loneHalf, longLatin, longLatin, loneHalf},
        {ascii, TEXT(""), TEXT(""), wide},  {longWide, latin, ascii, longWide},
        {cyrillic, ascii, ascii, cyrillic},
    };
    // All cases share one list, and each pass finishes before the next begins: fill, read, set
    // again, read. A write that spoils another row is therefore seen when that row is read later.
    MakeList(LVS_REPORT);
    AddColumns();
    int row = 0;
    for (const Case &c : cases) {
        ASSERT_EQ(Insert(row, c.name.c_str()), row);
        ASSERT_TRUE(SetSubItem(row, 1, c.address.c_str()));
        ++row;
    }
    row = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(WholeText(row, 0), c.name) << "row " << row;
        EXPECT_EQ(WholeText(row, 1), c.address) << "row " << row;
        ++row;
    }
    row = 0;
    for (const Case &c : cases) {
        // Unlike LVM_SETITEMTEXT, this message takes the row from iItem; iSubItem stays 0, which
        // means the item's own text.
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<WCHAR *>(c.nextName.c_str());
        ASSERT_TRUE(SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        ASSERT_TRUE(SetSubItem(row, 1, c.nextAddress.c_str()));
        ++row;
    }
    row = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(WholeText(row, 0), c.nextName) << "row " << row;
        EXPECT_EQ(WholeText(row, 1), c.nextAddress) << "row " << row;
        ++row;
    }
}

TEST_F(ListViewItems, FillInTheProgramsOrderKeepsEveryRowInPlace)
{
    // Active rows appended, then inactive rows inserted at 0, 1, 2, ...:
    // the inactive ones end up first, in their own order.
    MakeList(LVS_REPORT);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns();
    const int active = 3000, inactive = 2000;
    for (int i = 0; i < active; ++i) {
        int row = Insert(i, (test_support::Numbered(TEXT("a"), i)).c_str());
        ASSERT_EQ(row, i);
        SetSubItem(row, 1, (test_support::Numbered(TEXT("1."), i)).c_str());
        SetState(row, kImage2, LVIS_STATEIMAGEMASK);
    }
    // Each insert at i pushes every active row down by one. At the end rows 0 to 1999 hold i0 to
    // i1999, and rows 2000 to 4999 hold a0 to a2999.
    for (int i = 0; i < inactive; ++i) {
        int row = Insert(i, (test_support::Numbered(TEXT("i"), i)).c_str());
        ASSERT_EQ(row, i);
        SetSubItem(row, 1, (test_support::Numbered(TEXT("2."), i)).c_str());
        SetState(row, kImage1, LVIS_STATEIMAGEMASK);
    }
    ASSERT_EQ(Count(), active + inactive);
    // Reading every seventh row keeps the test short, and as 7 is odd the samples do not keep to
    // the same offset in blocks whose size is a power of two. Row 2002, for instance, gives n = 2
    // and must read a2 and 1.2.
    for (int row = 0; row < active + inactive; row += 7) {
        bool isInactive = row < inactive;
        int n = isInactive ? row : row - inactive;
        EXPECT_EQ(Text(row), (isInactive ? TEXT("i") : TEXT("a")) + test_support::Decimal(n));
        EXPECT_EQ(Text(row, 1), (isInactive ? TEXT("2.") : TEXT("1.")) + test_support::Decimal(n));
        EXPECT_EQ(State(row, LVIS_STATEIMAGEMASK), isInactive ? kImage1 : kImage2);
    }
    // Deleting from the middle keeps the rest in order.
    for (int k = 0; k < 500; ++k)
        ASSERT_TRUE(SendMessageW(m_list, LVM_DELETEITEM, static_cast<WPARAM>(inactive - 1 - k), 0));
    EXPECT_EQ(Text(inactive - 500), TEXT("a0"));
    EXPECT_EQ(Text(inactive - 501), TEXT("i1499"));
}

// A row inserted into full blocks of rows at each offset around their
// edges and their middles, where a block splits in two: the new row
// holds its text, lParam and state image at its position, and so do the
// subitem and the state set on that position after it, and every other
// row keeps its own, in order.  (The list's drawing is held, as the
// program holds it for a fill.)
TEST_F(ListViewItems, InsertIntoFullBlocksPutsTheRowWhereItWasAsked)
{
    // The positions lie on and beside multiples of 64 in a list of 256 rows; 0 is the very front,
    // and 256 is an append after the last row.
    const int positions[] = {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 255, 256};
    for (int position : positions) {
        // Each position gets a fresh list, because an insert changes how the rows are laid out and
        // the next position would no longer meet the same full blocks.
        MakeList(LVS_REPORT);
        SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
        AddColumns();
        SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
        std::vector<std::basic_string<WCHAR>> names;
        for (int i = 0; i < 256; ++i) {
            names.push_back(test_support::Numbered(TEXT("h"), i));
            Insert(i, names.back().c_str());
        }
        std::basic_string<WCHAR> name = TEXT("new");
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = position;
        item.pszText = name.data();
        // Rows made by the Insert helper are expected to read back an lParam of 0, so this value
        // belongs to the new row alone and shows up if it lands on another.
        item.lParam = 4242;
        ASSERT_EQ(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)),
                  position);
        // With LVS_EX_CHECKBOXES a new row begins with the first state image. This is checked
        // before SetState below changes it to the second.
        EXPECT_EQ(State(position, LVIS_STATEIMAGEMASK), kImage1) << position;
        SetSubItem(position, 1, TEXT("10.0.0.1"));
        SetState(position, kImage2, LVIS_STATEIMAGEMASK);
        // The vector takes the same insert as the list and so serves as the expected order: for
        // position 64, h63 stays at 63, new is at 64 and h64 moves to 65.
        names.insert(names.begin() + position, name);
        ASSERT_EQ(Count(), 257) << position;
        // All rows are read, not just those near the insert, since a split could misplace or mix
        // up rows anywhere in a block.
        for (int row = 0; row < 257; ++row) {
            LVITEMW get = {};
            get.mask = LVIF_PARAM;
            get.iItem = row;
            ASSERT_TRUE(SendMessageW(m_list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
            bool isNew = row == position;
            EXPECT_EQ(Text(row), names[static_cast<size_t>(row)]) << position << ", row " << row;
            EXPECT_EQ(Text(row, 1), isNew ? TEXT("10.0.0.1") : TEXT(""))
                << position << ", row " << row;
            EXPECT_EQ(get.lParam, isNew ? 4242 : 0) << position << ", row " << row;
            EXPECT_EQ(State(row, LVIS_STATEIMAGEMASK), isNew ? kImage2 : kImage1)
                << position << ", row " << row;
        }
        DestroyWindow(m_list);
        // The handle is cleared with the window, so m_list names no destroyed list between rounds
        // or after the last one.
        m_list = nullptr;
    }
}

} // namespace
} // namespace lvtest
