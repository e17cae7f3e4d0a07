/*
 * The list view control "SysListView32": report mode with a header row,
 * items with subitems, selection, focus, check boxes (LVS_EX_CHECKBOXES)
 * and the notifications a parent relies on.
 *
 * What it does not do:
 * - other views than report (LVS_ICON, LVS_SMALLICON, LVS_LIST draw as
 *   report), image lists and icons, tiles, groups, work areas;
 * - sorting (LVS_SORTASCENDING/DESCENDING), owner data and owner draw,
 *   custom draw, text and state callbacks (LPSTR_TEXTCALLBACK is taken as
 *   an empty text), label editing, drag and drop, hot tracking, tooltips;
 * - a header child window: the header row is painted by the list itself,
 *   so there is no column resizing, dragging or LVN_COLUMNCLICK;
 * - multiple selection by Shift or Ctrl, marquee selection, horizontal
 *   scrolling, double clicks;
 * - inserting a column in front of column 0 does not move the item texts.
 * Of the extended styles, LVS_EX_CHECKBOXES and LVS_EX_FULLROWSELECT
 * change what the list does: without the latter a row is its check box
 * and its first column (taps elsewhere fall beside it, the selection is
 * drawn on its label), with it the whole row.
 */
#include "controls/listview.h"
#include "controls/instance.h"
#include "controls/listview_internal.h"
#include "crt/text_copy.h"

#include <algorithm>
#include <cwchar>

namespace wce::listview
{

namespace
{

// Copies at most capacity - 1 characters and a terminator; the count copied.
int CopyText(std::u16string_view text, char16_t *buffer, int capacity)
{
    // The check on capacity comes before the cast: a negative count such as -1 would turn into a
    // huge size_t and lift the bound on the copy. With zero or less, the buffer is not touched and
    // the count is 0.
    return capacity > 0
               ? static_cast<int>(wce::CopyTerminated(text, buffer, static_cast<size_t>(capacity)))
               : 0;
}

int CopyText(const CellText &text, char16_t *buffer, int capacity)
{
    return capacity > 0 ? static_cast<int>(text.CopyTo(buffer, static_cast<size_t>(capacity))) : 0;
}

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, so a point left of or above the client area, as
// arrives while the mouse is captured, stays negative.
POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// --- creation and destruction -------------------------------------------

LRESULT OnNcCreate(HWND hwnd, const CREATESTRUCTW *cs, WPARAM wParam, LPARAM lParam)
{
    // From here until OnNcDestroy the window owns this ListView, and InstanceOf finds it for each
    // later message.
    auto *lv = controls::AttachInstance<ListView>(hwnd);
    lv->self = hwnd;
    // The parent is taken from the creation data, so a later SetParent does not change this field.
    // A null cs leaves it null.
    lv->notify = cs != nullptr ? cs->hwndParent : nullptr;
    controls::SinkBorder(hwnd);
    return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

// Runs at WM_DESTROY, before WM_NCDESTROY frees the ListView, so the rows are removed while the
// state and the window handle can still be used.
LRESULT OnDestroy(ListView &lv)
{
    // Parents free what they keep per row on LVN_DELETEITEM.
    DeleteAllItems(lv);
    return 0;
}

// --- items ----------------------------------------------------------------

BOOL SetSubItemText(ListView &lv, int index, int subItem, const char16_t *text)
{
    // Only the upper bound is checked here; both callers have already refused a bad row and a
    // negative subitem. With 3 columns, subitems 1 and 2 can be set and 3 gives FALSE.
    if (subItem >= static_cast<int>(lv.columns.size()))
        return FALSE;
    lv.rows.At(index).SetCell(subItem, TextOf(text));
    InvalidateRow(lv, index);
    return TRUE;
}

[[gnu::noinline]] LRESULT OnSetItem(ListView &lv, const LVITEMW *item)
{
    if (item == nullptr || !lv.ValidRow(item->iItem) || item->iSubItem < 0)
        return FALSE;
    if (item->iSubItem > 0) {
        // Subitems carry only their text here; their state means nothing.
        if (item->mask & ~(LVIF_TEXT | LVIF_IMAGE | LVIF_STATE))
            return FALSE;
        if (!(item->mask & LVIF_TEXT))
            return item->iSubItem < static_cast<int>(lv.columns.size());
        return SetSubItemText(lv, item->iItem, item->iSubItem, item->pszText);
    }
    ItemChange change;
    change.mask = item->mask & (LVIF_TEXT | LVIF_STATE | LVIF_PARAM | LVIF_IMAGE);
    change.state = item->state;
    change.stateMask = item->stateMask;
    change.text = item->pszText;
    change.param = item->lParam;
    change.image = item->iImage;
    return ChangeItem(lv, item->iItem, change) == Outcome::Done;
}

LRESULT OnGetItem(ListView &lv, LVITEMW *item)
{
    if (item == nullptr || !lv.ValidRow(item->iItem) || item->iSubItem < 0)
        return FALSE;
    // The reference points into the row storage, so it is good only while no row is inserted or
    // removed; nothing below does so.
    const Row &row = lv.rows.At(item->iItem);
    bool main = item->iSubItem == 0;
    if (item->mask & LVIF_TEXT)
        CopyText(row.Cell(item->iSubItem), item->pszText, item->cchTextMax);
    // Only the bits the caller asks for are returned: a row both focused (1) and selected (2),
    // read with stateMask 2, gives 2. A subitem has no state of its own and gives 0.
    if (item->mask & LVIF_STATE)
        item->state = main ? row.state & item->stateMask : 0;
    // For a subitem lParam is left as the caller had it, unlike state and image, which are set to
    // 0.
    if ((item->mask & LVIF_PARAM) && main)
        item->lParam = row.param;
    if (item->mask & LVIF_IMAGE)
        item->iImage = main ? row.image : 0;
    return TRUE;
}

[[gnu::noinline]] LRESULT OnGetItemText(ListView &lv, int index, LVITEMW *item)
{
    if (item == nullptr)
        return 0;
    if (!lv.ValidRow(index) || item->iSubItem < 0)
        return CopyText(CellText(), item->pszText, item->cchTextMax);
    return CopyText(lv.rows.At(index).Cell(item->iSubItem), item->pszText, item->cchTextMax);
}

LRESULT OnSetItemText(ListView &lv, int index, const LVITEMW *item)
{
    if (item == nullptr || !lv.ValidRow(index) || item->iSubItem < 0)
        return FALSE;
    // Same split as in OnSetItem: a subitem's text goes straight into its cell, while column 0
    // goes through ChangeItem like the other item changes.
    if (item->iSubItem > 0)
        return SetSubItemText(lv, index, item->iSubItem, item->pszText);
    ItemChange change;
    change.mask = LVIF_TEXT;
    change.text = item->pszText;
    return ChangeItem(lv, index, change) == Outcome::Done;
}

LRESULT OnSetItemState(ListView &lv, int index, const LVITEMW *item)
{
    if (item == nullptr)
        return FALSE;
    // The index is not checked here because -1 is meaningful to SetItemState: it stands for all
    // rows, as OnSetExtendedStyle uses it.
    return SetItemState(lv, index, item->state, item->stateMask) == Outcome::Done;
}

LRESULT OnGetItemState(ListView &lv, int index, UINT mask)
{
    if (!lv.ValidRow(index))
        return 0;
    return lv.rows.At(index).state & mask;
}

// Flags add up: with both given, a row must be selected and focused; with neither, each row
// matches. The index must be valid.
bool Matches(const ListView &lv, int index, UINT flags)
{
    UINT state = lv.rows.At(index).state;
    if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
        return false;
    if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
        return false;
    return true;
}

LRESULT OnGetNextItem(ListView &lv, int start, UINT flags)
{
    int count = lv.rows.Count();
    // A start of -1 means before the first row, so a search can begin at row 0. With 5 rows, -1 to
    // 4 are accepted.
    if (start < -1 || start >= count)
        return -1;
    // Searches upwards, excluding start itself. The rows' own search serves when selection is the
    // only condition; otherwise the loop tests row by row. From 3 without other flags the result
    // is 2; from 0 or -1 it is -1.
    if (flags & LVNI_ABOVE) {
        if ((flags & (LVNI_SELECTED | LVNI_FOCUSED)) == LVNI_SELECTED)
            return lv.rows.PreviousSelected(start);
        for (int i = start - 1; i >= 0; --i)
            if (Matches(lv, i, flags))
                return i;
        return -1;
    }
    if (flags & LVNI_FOCUSED) {
        // At most one row has the focus: no need to walk the rows.
        int f = lv.focused;
        // The focused row counts only when it lies after start: with the focus on row 4, start 3
        // finds it and start 4 gives -1. ValidRow must come before Matches, which reads the row.
        return f > start && lv.ValidRow(f) && Matches(lv, f, flags) ? f : -1;
    }
    if (flags & LVNI_SELECTED)
        return lv.rows.NextSelected(start);
    // No condition is left, so the next row is the answer: of 3 rows, start 1 gives 2 and start 2
    // gives -1.
    return start + 1 < count ? start + 1 : -1;
}

// --- columns --------------------------------------------------------------

void ApplyColumn(Column &column, const LVCOLUMNW &info)
{
    // Only fields named in the mask are written. A new column thus keeps its defaults for the
    // rest, and an existing one its present values.
    if (info.mask & LVCF_FMT)
        column.fmt = info.fmt;
    // A negative width is stored as 0.
    if (info.mask & LVCF_WIDTH)
        column.width = std::max(0, info.cx);
    if (info.mask & LVCF_TEXT)
        column.text = TextOf(info.pszText);
    if (info.mask & LVCF_SUBITEM)
        column.subItem = info.iSubItem;
}

LRESULT OnInsertColumn(ListView &lv, int index, const LVCOLUMNW *info)
{
    if (info == nullptr || index < 0)
        return -1;
    // An index past the end appends: with 3 columns, index 10 becomes position 3, and that is what
    // the caller gets back.
    int position = std::min(index, static_cast<int>(lv.columns.size()));
    Column column; // subitem 0 unless the caller names one
    ApplyColumn(column, *info);
    // Must be worked out before the insertion. Appending to 3 columns gives position 3, and 3 < 3
    // is false; measured afterwards, 3 < 4 would be true and the rows would be shifted for
    // nothing.
    bool shifts = position > 0 && position < static_cast<int>(lv.columns.size());
    lv.columns.insert(lv.columns.begin() + position, std::move(column));
    if (shifts)
        lv.rows.ForEach([position](Row &row) { row.InsertCell(position); });
    InvalidateAll(lv);
    return position;
}

LRESULT OnGetColumn(ListView &lv, int index, LVCOLUMNW *info)
{
    if (info == nullptr || index < 0 || index >= static_cast<int>(lv.columns.size()))
        return FALSE;
    const Column &column = lv.columns[static_cast<size_t>(index)];
    if (info->mask & LVCF_FMT)
        info->fmt = column.fmt;
    if (info->mask & LVCF_WIDTH)
        info->cx = column.width;
    if (info->mask & LVCF_TEXT)
        CopyText(column.text, info->pszText, info->cchTextMax);
    if (info->mask & LVCF_SUBITEM)
        info->iSubItem = column.subItem;
    return TRUE;
}

LRESULT OnSetColumn(ListView &lv, int index, const LVCOLUMNW *info)
{
    if (info == nullptr || index < 0 || index >= static_cast<int>(lv.columns.size()))
        return FALSE;
    ApplyColumn(lv.columns[static_cast<size_t>(index)], *info);
    InvalidateAll(lv);
    return TRUE;
}

LRESULT OnGetColumnWidth(ListView &lv, int index)
{
    if (index < 0 || index >= static_cast<int>(lv.columns.size()))
        return 0;
    return lv.columns[static_cast<size_t>(index)].width;
}

LRESULT OnSetColumnWidth(ListView &lv, int index, int width)
{
    if (index < 0 || index >= static_cast<int>(lv.columns.size()))
        return FALSE;
    lv.columns[static_cast<size_t>(index)].width = std::max(0, width);
    InvalidateAll(lv);
    return TRUE;
}

// --- view -----------------------------------------------------------------

LRESULT OnSetExtendedStyle(ListView &lv, DWORD mask, DWORD style)
{
    DWORD old = lv.exStyle;
    // A mask of 0 means that all bits are replaced. Otherwise only masked bits change: old 0x24
    // with mask 0x04 and style 0 becomes 0x20.
    if (mask == 0)
        mask = ~DWORD{0};
    lv.exStyle = (old & ~mask) | (style & mask);
    // Only bits that were off before count as gained, so setting the check box style again does
    // not clear boxes already ticked.
    DWORD gained = lv.exStyle & ~old;
    // Turning check boxes on gives every row an empty box.
    if (gained & LVS_EX_CHECKBOXES)
        SetItemState(lv, -1, INDEXTOSTATEIMAGEMASK(1u), LVIS_STATEIMAGEMASK);
    if (IsWindow(lv.self) && ((old ^ lv.exStyle) & LVS_EX_CHECKBOXES))
        InvalidateAll(lv);
    return static_cast<LRESULT>(old);
}

LRESULT OnGetItemRect(ListView &lv, int index, RECT *rect)
{
    if (rect == nullptr)
        return FALSE;
    // On entry rect->left holds the code of the wanted part (LVIR_). It is passed by value, so it
    // is read before the same rectangle is filled in.
    return ItemRect(lv, index, rect->left, rect) ? TRUE : FALSE;
}

LRESULT OnHitTest(ListView &lv, LVHITTESTINFO *info, HitKind kind)
{
    if (info == nullptr)
        return -1;
    return HitTest(lv, info, kind);
}

LRESULT OnEnsureVisible(ListView &lv, int index, BOOL partialOk)
{
    if (!lv.ValidRow(index))
        return FALSE;
    EnsureVisible(lv, index, partialOk ? Partial::Allowed : Partial::NotAllowed);
    return TRUE;
}

LRESULT OnScroll(ListView &lv, int dx, int dy)
{
    (void)dx; // no horizontal scrolling
    // dy is added to the index of the first row shown, so it counts rows: from row 10, -3 asks for
    // row 7.
    ScrollTo(lv, lv.top + dy);
    return TRUE;
}

LRESULT OnPaint(ListView &lv, HDC given)
{
    // A DC passed in wParam is drawn on directly. BeginPaint and EndPaint are left out, so the
    // window's own update region stays as it was.
    if (given != nullptr) {
        Paint(lv, given);
        return 0;
    }
    PAINTSTRUCT ps = {};
    // BeginPaint also validates the update region; without it the system would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(lv.self, &ps);
    if (dc != nullptr)
        Paint(lv, dc);
    EndPaint(lv.self, &ps);
    return 0;
}

LRESULT OnSetFont(ListView &lv, HFONT font, BOOL redraw)
{
    lv.font = font;
    // The height held so far belongs to the old font, so it is reset before any repaint.
    lv.lineHeight = 0;
    if (redraw)
        InvalidateAll(lv);
    return 0;
}

LRESULT OnSetRedraw(ListView &lv, BOOL on)
{
    lv.redraw = on != FALSE;
    if (lv.redraw)
        InvalidateAll(lv);
    return 0;
}

LRESULT OnSize(ListView &lv)
{
    // A taller window fits more rows, so the first row shown may have to change before the
    // repaint.
    ClampTop(lv);
    InvalidateAll(lv);
    return 0;
}

// Every message but the four a fill sends for each row (ListViewProc).
[[gnu::noinline]] LRESULT OtherMessage(ListView *lv, HWND hwnd, UINT msg, WPARAM wParam,
                                       LPARAM lParam)
{
    const int index = static_cast<int>(wParam);

    switch (msg) {
    case LVM_DELETEITEM:
        return DeleteItem(*lv, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        DeleteAllItems(*lv);
        return TRUE;
    case LVM_GETITEMCOUNT:
        return lv->rows.Count();
    case LVM_GETITEMW:
        return OnGetItem(*lv, reinterpret_cast<LVITEMW *>(lParam));
    case LVM_SETITEMTEXTW:
        return OnSetItemText(*lv, index, reinterpret_cast<const LVITEMW *>(lParam));
    case LVM_GETITEMSTATE:
        return OnGetItemState(*lv, index, static_cast<UINT>(lParam));
    case LVM_GETNEXTITEM:
        return OnGetNextItem(*lv, index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return lv->rows.SelectedCount();
    case LVM_INSERTCOLUMNW:
        return OnInsertColumn(*lv, index, reinterpret_cast<const LVCOLUMNW *>(lParam));
    case LVM_GETCOLUMNW:
        return OnGetColumn(*lv, index, reinterpret_cast<LVCOLUMNW *>(lParam));
    case LVM_SETCOLUMNW:
        return OnSetColumn(*lv, index, reinterpret_cast<const LVCOLUMNW *>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return OnGetColumnWidth(*lv, index);
    case LVM_SETCOLUMNWIDTH:
        return OnSetColumnWidth(*lv, index, GET_X_LPARAM(lParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return OnSetExtendedStyle(*lv, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(lv->exStyle);
    case LVM_GETITEMRECT:
        return OnGetItemRect(*lv, index, reinterpret_cast<RECT *>(lParam));
    case LVM_HITTEST:
        return OnHitTest(*lv, reinterpret_cast<LVHITTESTINFO *>(lParam), HitKind::Row);
    case LVM_SUBITEMHITTEST:
        return OnHitTest(*lv, reinterpret_cast<LVHITTESTINFO *>(lParam), HitKind::Cell);
    case LVM_ENSUREVISIBLE:
        return OnEnsureVisible(*lv, index, static_cast<BOOL>(lParam));
    case LVM_GETTOPINDEX:
        return lv->top;
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage(*lv);
    case LVM_SCROLL:
        return OnScroll(*lv, static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_PAINT:
        return OnPaint(*lv, reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole client area
    case WM_SETFONT:
        return OnSetFont(*lv, reinterpret_cast<HFONT>(wParam), LOWORD(lParam));
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lv->font);
    case WM_SETREDRAW:
        return OnSetRedraw(*lv, static_cast<BOOL>(wParam));
    case WM_SIZE:
        return OnSize(*lv);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDown(*lv, wParam, PointOf(lParam));
    case WM_LBUTTONUP:
        return OnLButtonUp(*lv, wParam, PointOf(lParam));
    case WM_MOUSEMOVE:
        ScrollBarMouseMove(*lv, PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        ScrollBarButtonUp(*lv);
        return 0;
    case WM_VSCROLL:
        return OnVScroll(*lv, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
    case WM_KEYDOWN:
        return OnKeyDown(*lv, static_cast<int>(wParam));
    case WM_CHAR:
        return OnChar(*lv, static_cast<char16_t>(wParam));
    case WM_MOUSEWHEEL:
        return OnMouseWheel(*lv, static_cast<short>(HIWORD(wParam)));
    case WM_SETFOCUS:
        return OnSetFocus(*lv);
    case WM_KILLFOCUS:
        return OnKillFocus(*lv);
    case WM_DESTROY:
        return OnDestroy(*lv);
    case WM_NCDESTROY:
        return controls::EndInstance<ListView>(hwnd, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A fill sends an insertion, a subitem's text and a state for each row,
// and the parent reads the row's texts back on each change: those four
// go straight to their handlers, ahead of the long switch and its frame.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        return OnNcCreate(hwnd, reinterpret_cast<const CREATESTRUCTW *>(lParam), wParam, lParam);
    ListView *lv = controls::InstanceOf<ListView>(hwnd);
    if (lv == nullptr)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case LVM_INSERTITEMW:
        return lParam ? InsertItem(*lv, *reinterpret_cast<const LVITEMW *>(lParam)) : -1;
    case LVM_SETITEMW:
        return OnSetItem(*lv, reinterpret_cast<const LVITEMW *>(lParam));
    case LVM_SETITEMSTATE:
        return OnSetItemState(*lv, static_cast<int>(wParam),
                              reinterpret_cast<const LVITEMW *>(lParam));
    case LVM_GETITEMTEXTW:
        return OnGetItemText(*lv, static_cast<int>(wParam), reinterpret_cast<LVITEMW *>(lParam));
    default:
        return OtherMessage(lv, hwnd, msg, wParam, lParam);
    }
}

} // namespace

bool RegisterListViewClass()
{
    WNDCLASSW existing = {};
    if (GetClassInfoW(nullptr, WC_LISTVIEWW, &existing))
        return true;
    return controls::RegisterControlClass(WC_LISTVIEWW, ListViewProc);
}

} // namespace wce::listview
