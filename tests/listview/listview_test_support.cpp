/*
 * Creates a list view inside a popup parent, works it through window messages and records what it
 * reports back. ParentProc turns the list's WM_NOTIFY messages into Note values, appends them to a
 * static vector and lets the test's hook decide the reply; tests then compare the vector with
 * notes built by Changing, Changed and the like. The vector and hook outlive each test, so SetUp
 * and TearDown reset them. MakeList must run before the helpers that read or change rows, since
 * those send to m_list.
 */
#include "listview_test_support.h"

#include "unit_text.h"

#include <cstring>

namespace lvtest
{

// Static because ParentProc is a plain callback that receives no fixture pointer.
std::function<LRESULT(const NMHDR *)> ListViewTest::onNotify;
std::vector<Note> ListViewTest::notes;

namespace
{

const WCHAR kParentClass[] = TEXT("ListViewTestParent");

// Doubles as the recording filter: ParentProc drops any code that comes back as "?", so a
// notification to be followed needs a case here as well as one in Record.
const char *CodeName(UINT code)
{
    switch (code) {
    case LVN_ITEMCHANGING:
        return "LVN_ITEMCHANGING";
    case LVN_ITEMCHANGED:
        return "LVN_ITEMCHANGED";
    case LVN_INSERTITEM:
        return "LVN_INSERTITEM";
    case LVN_DELETEITEM:
        return "LVN_DELETEITEM";
    case LVN_DELETEALLITEMS:
        return "LVN_DELETEALLITEMS";
    case LVN_KEYDOWN:
        return "LVN_KEYDOWN";
    case NM_CLICK:
        return "NM_CLICK";
    case NM_SETFOCUS:
        return "NM_SETFOCUS";
    case NM_KILLFOCUS:
        return "NM_KILLFOCUS";
    default:
        return "?";
    }
}

// Picks the structure to read by the code, because NMHDR is only the common head of larger ones.
// Codes without a case of their own, such as NM_SETFOCUS, keep the default item and states of
// Note.
Note Record(const NMHDR *header)
{
    Note note;
    note.code = header->code;
    switch (header->code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS: {
        auto *nm = reinterpret_cast<const NMLISTVIEW *>(header);
        note.item = nm->iItem;
        note.newState = nm->uNewState;
        note.oldState = nm->uOldState;
        note.changed = nm->uChanged;
        break;
    }
    case NM_CLICK:
        note.item = reinterpret_cast<const NMITEMACTIVATE *>(header)->iItem;
        break;
    case LVN_KEYDOWN:
        // A key press has no row, so the item field carries the virtual key code instead.
        note.item = reinterpret_cast<const NMLVKEYDOWN *>(header)->wVKey;
        break;
    default:
        break;
    }
    return note;
}

// The note is stored before the hook runs, so changes the hook makes to the list are recorded
// after the notification that caused them. The hook's result is the reply to the list: nonzero for
// LVN_ITEMCHANGING refuses the change.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_NOTIFY)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header->idFrom != static_cast<UINT_PTR>(kListId))
        return 0;
    // Only the notifications the tests follow: a real list view sends
    // more (custom drawing, capture, hot tracking).
    if (std::strcmp(CodeName(header->code), "?") != 0)
        ListViewTest::notes.push_back(Record(header));
    // The hook sees every notification of the list, including those left out of the notes.
    if (ListViewTest::onNotify)
        return ListViewTest::onNotify(header);
    return 0;
}

} // namespace

std::ostream &operator<<(std::ostream &os, const Note &note)
{
    os << CodeName(note.code) << "(item " << note.item << std::hex << ", old 0x" << note.oldState
       << ", new 0x" << note.newState << ", changed 0x" << note.changed << std::dec << ")";
    return os;
}

// Takes the old state before the new one, while Note stores the new one first. A move from image 1
// to image 2 reads Changing(0, 0x1000, 0x2000).
Note Changing(int item, UINT oldState, UINT newState, UINT changed)
{
    return Note{LVN_ITEMCHANGING, item, newState, oldState, changed};
}

Note Changed(int item, UINT oldState, UINT newState, UINT changed)
{
    return Note{LVN_ITEMCHANGED, item, newState, oldState, changed};
}

Note TextChanging(int item)
{
    // A text change carries no states, so both are expected to be zero.
    return Note{LVN_ITEMCHANGING, item, 0, 0, LVIF_TEXT};
}
Note TextChanged(int item)
{
    return Note{LVN_ITEMCHANGED, item, 0, 0, LVIF_TEXT};
}
Note Code(UINT code, int item)
{
    return Note{code, item, 0, 0, 0};
}

void ListViewTest::SetUpTestSuite()
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    // A class of the program's own is found by its module, never by none.
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    // Several suites share this class in one process, and registering a name twice fails, so it is
    // registered only when not found.
    if (!GetClassInfoW(module, kParentClass, &wc)) {
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = module;
        wc.lpszClassName = kParentClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
}

void ListViewTest::SetUp()
{
    notes.clear();
    onNotify = nullptr;
    m_parent = CreateWindowExW(0, kParentClass, TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, X(60),
                               RowTop(20), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_parent, nullptr);
}

// The hook goes first: destroying the parent also destroys the list, which may still notify, and a
// hook may hold references to locals of a test body that has ended. The notes are cleared last to
// drop whatever the destruction added.
void ListViewTest::TearDown()
{
    onNotify = nullptr;
    if (IsWindow(m_parent))
        DestroyWindow(m_parent);
    notes.clear();
}

HWND ListViewTest::MakeList(DWORD style, int width, int rows)
{
    // The menu argument of a child window is its identifier, the one ParentProc compares with
    // idFrom.
    m_list = CreateWindowExW(0, WC_LISTVIEWW, TEXT("List1"), WS_CHILD | WS_VISIBLE | style, 0, 0,
                             width * kCharWidth, RowTop(rows), m_parent,
                             reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
    EXPECT_NE(m_list, nullptr);
    // Made once and shared by the lists of all later tests, so no test may delete it.
    static HFONT font = [] {
        LOGFONTW lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        // Seven steps copy the six letters and the closing zero, widening each to WCHAR.
        for (int i = 0; i < 7; ++i)
            lf.lfFaceName[i] = static_cast<WCHAR>("Tahoma"[i]);
        return CreateFontIndirectW(&lf);
    }();
    SendMessageW(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
#if defined(_WIN32)
    // Rows are as high as the font makes them: the list is made as high as
    // its header and `rows` rows, measured on a row that goes again.
    MoveWindow(m_parent, 0, 0, width * kCharWidth + 40, 400, FALSE);
    MoveWindow(m_list, 0, 0, width * kCharWidth, 300, FALSE);
    if ((style & LVS_TYPEMASK) == LVS_REPORT) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH;
        column.cx = width * kCharWidth;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        Insert(0, TEXT("measure"));
        RECT row = {};
        row.left = LVIR_BOUNDS;
        SendMessageW(m_list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
        SendMessageW(m_list, LVM_DELETECOLUMN, 0, 0);
        RECT window = {}, client = {};
        GetWindowRect(m_list, &window);
        GetClientRect(m_list, &client);
        // Borders and any scroll bar: what the window's height has beyond its client area. With a
        // frame of 2, a first row at 20 below the header and rows 17 high, five rows give 2 + 20 +
        // 85 = 107.
        int frame = (window.bottom - window.top) - client.bottom;
        MoveWindow(m_list, 0, 0, width * kCharWidth,
                   frame + row.top + rows * (row.bottom - row.top), FALSE);
        // Inserting and deleting the measuring row was recorded too.
        notes.clear();
    }
#endif
    return m_list;
}

void ListViewTest::AddColumns(int width0, int width1)
{
    WCHAR name0[] = TEXT("Host Name");
    WCHAR name1[] = TEXT("Address");
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.cx = width0 * kCharWidth;
    column.pszText = name0;
    column.iSubItem = 0;
    ASSERT_EQ(SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    column.cx = width1 * kCharWidth;
    column.pszText = name1;
    column.iSubItem = 1;
    ASSERT_EQ(SendMessageW(m_list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
}

// The check box style is set before rows are inserted, so they start with state image 1. The final
// Clear lets a test begin with no notes from the filling.
void ListViewTest::MakeCheckList(DWORD style, int rows)
{
    MakeList(LVS_REPORT | style);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    AddColumns();
    for (int i = 0; i < rows; ++i)
        Insert(i, (test_support::Numbered(TEXT("host"), i)).c_str());
    Clear();
}

int ListViewTest::Insert(int position, const WCHAR *text)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = position;
    item.pszText = const_cast<WCHAR *>(text);
    return static_cast<int>(
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL ListViewTest::SetSubItem(int row, int subItem, const WCHAR *text)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = subItem;
    item.pszText = const_cast<WCHAR *>(text);
    return static_cast<BOOL>(
        SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// Only bits in the mask change, and row -1 addresses every row. SelectRow takes the other route,
// LVM_SETITEMW, where the row travels in the structure.
BOOL ListViewTest::SetState(int row, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                                          reinterpret_cast<LPARAM>(&item)));
}

BOOL ListViewTest::SelectRow(int row)
{
    LVITEMW item = {};
    item.mask = LVIF_STATE;
    item.iItem = row;
    item.state = LVIS_SELECTED;
    item.stateMask = LVIS_SELECTED;
    return static_cast<BOOL>(
        SendMessageW(m_list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

UINT ListViewTest::State(int row, UINT mask)
{
    return static_cast<UINT>(
        SendMessageW(m_list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
}

// Holds at most 127 characters; longer texts are cut, which WholeText with its 1023 avoids.
std::basic_string<WCHAR> ListViewTest::Text(int row, int subItem)
{
    WCHAR buffer[128] = {};
    LVITEMW item = {};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = 128;
    SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::basic_string<WCHAR> ListViewTest::WholeText(int row, int subItem)
{
    // Filled, so a cell the list leaves unwritten does not read as empty.
    std::vector<WCHAR> buffer(1024, WCHAR('#'));
    // Keeps the buffer terminated even if the list writes nothing; the result is then 1023 '#'
    // characters.
    buffer.back() = 0;
    LVITEMW item = {};
    item.iSubItem = subItem;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return buffer.data();
}

int ListViewTest::Count()
{
    return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
}

// The search begins after the start row, so -1 includes row 0; the result is -1 when no row
// matches.
int ListViewTest::NextItem(int start, UINT flags)
{
    return static_cast<int>(
        SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}

// Gives a point in the list's client coordinates. With three rows 17 high, row 4 lies two heights,
// 34, below the middle of row 2.
POINT ListViewTest::RowPoint(int row, Where where)
{
    // Rows below the last stand where the last one's height puts them.
    int last = Count() - 1;
    RECT rect = {};
    // On input, left selects which rectangle is wanted; the call then overwrites it.
    rect.left = LVIR_BOUNDS;
    SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(row <= last ? row : last),
                 reinterpret_cast<LPARAM>(&rect));
    int height = rect.bottom - rect.top;
    int y = (rect.top + rect.bottom) / 2 + (row > last ? (row - last) * height : 0);
    int width0 = static_cast<int>(SendMessageW(m_list, LVM_GETCOLUMNWIDTH, 0, 0));
    if (where == Where::Address)
        return POINT{width0 + 2, y};
    // The check box is where a hit test says it is; the text right of it.
    int box = -1;
    for (int x = 0; x < width0; ++x) {
        LVHITTESTINFO hit = {};
        // Tests at the height of an existing row, not at y, which may lie below the last row where
        // nothing would be hit.
        hit.pt = POINT{x, (rect.top + rect.bottom) / 2};
        SendMessageW(m_list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        bool onBox = (hit.flags & LVHT_ONITEM) == LVHT_ONITEMSTATEICON; // not all of LVHT_ONITEM
        if (where == Where::CheckBox && onBox)
            return POINT{x, y};
        // Remembers that the box has been passed, so the first x beyond it counts as text. The
        // returned point lies a further one and a half characters right, clear of the gap before
        // the text.
        if (onBox)
            box = x;
        else if (box >= 0 && where == Where::Text)
            return POINT{x + 3 * kCharWidth / 2 + 1, y};
    }
    // Reached when the scan finds no check box, or no text right of it: the middle of the first
    // column serves.
    return POINT{width0 / 2, y};
}

void ListViewTest::TapRow(int row, Where where)
{
    POINT at = RowPoint(row, where);
    Tap(at.x, at.y);
}

// Sent rather than posted, so the list has handled both messages, and its notifications are
// recorded, on return.
void ListViewTest::Tap(int x, int y)
{
    SendMessageW(m_list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(m_list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void ListViewTest::Key(int vk)
{
    SendMessageW(m_list, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    // The key-up value holds a repeat count of 1 and the two top bits, previously down and now
    // released, as the system sets them.
    SendMessageW(m_list, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001);
}

// Returns a copy, so a test can keep it across Clear and compare it with a later run.
std::vector<Note> ListViewTest::Notes(bool includeChanging) const
{
    std::vector<Note> out;
    for (const Note &note : notes)
        if (includeChanging || note.code != LVN_ITEMCHANGING)
            out.push_back(note);
    return out;
}

std::vector<Note> ListViewTest::ChangedNotes() const
{
    std::vector<Note> out;
    for (const Note &note : notes)
        if (note.code == LVN_ITEMCHANGED)
            out.push_back(note);
    return out;
}

void ListViewTest::Clear()
{
    notes.clear();
}

} // namespace lvtest
