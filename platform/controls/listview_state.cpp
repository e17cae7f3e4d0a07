/*
 * The list view's state changes and its notifications to the parent.
 *
 * Every change of a row's state, text or lParam, whoever asks for it (a
 * message, a tap, a key), goes through ChangeItem, which asks the parent
 * first (LVN_ITEMCHANGING: a nonzero answer keeps the row as it is) and
 * reports the change afterwards (LVN_ITEMCHANGED), only when the row
 * really changed. As comctl32 does, LVN_ITEMCHANGING goes out for every
 * change asked of an existing row, also one that turns out to change
 * nothing; rows being inserted are not announced this way, except when
 * they are inserted selected or focused. Subitem texts are not announced.
 *
 * Order of nested notifications, as comctl32 sends them: when a row
 * becomes selected in a LVS_SINGLESEL list, the others are deselected
 * (each with its own pair of notifications) and, when it takes the focus,
 * the previous focus row loses it, all after the row's new state is stored
 * and before its own LVN_ITEMCHANGED. So the last LVN_ITEMCHANGED of a
 * selection is always the one of the newly selected row.
 */
#include "controls/listview_internal.h"

#include "device/trace.h"

#include <algorithm>
#include <cwchar>

namespace wce::listview
{

namespace
{

constexpr UINT kSelectFocus = LVIS_SELECTED | LVIS_FOCUSED;

UINT MergedState(UINT old, const ItemChange &change)
{
    if (!(change.mask & LVIF_STATE))
        return old;
    return (old & ~change.stateMask) | (change.state & change.stateMask);
}

// Whether the row's item text differs from `text`; apart, so the state
// changes that make most of a list's traffic compare without its frame.
[[gnu::noinline]] bool TextDiffers(const Row &row, const char16_t *text)
{
    return !(row.Cell(0) == TextOf(text));
}

// The LVIF_* fields in which `change` differs from the row.
[[gnu::always_inline]] inline UINT Differences(const Row &row, const ItemChange &change)
{
    UINT changed = 0;
    if ((change.mask & LVIF_STATE) && MergedState(row.state, change) != row.state)
        changed |= LVIF_STATE;
    if ((change.mask & LVIF_TEXT) && TextDiffers(row, change.text))
        changed |= LVIF_TEXT;
    if ((change.mask & LVIF_PARAM) && row.param != change.param)
        changed |= LVIF_PARAM;
    if ((change.mask & LVIF_IMAGE) && row.image != change.image)
        changed |= LVIF_IMAGE;
    return changed;
}

NMLISTVIEW Describe(const Row &row, int index, const ItemChange &change, UINT changed)
{
    NMLISTVIEW nm = {};
    nm.iItem = index;
    if (change.mask & LVIF_STATE) {
        nm.uOldState = row.state;
        nm.uNewState = MergedState(row.state, change);
    }
    nm.uChanged = changed != 0 ? changed : change.mask;
    nm.lParam = row.param;
    return nm;
}

void Store(ListView &lv, int index, Row &row, const ItemChange &change, UINT changed)
{
    if (changed & LVIF_TEXT)
        row.SetCell(0, TextOf(change.text));
    if (changed & LVIF_PARAM)
        row.param = change.param;
    if (changed & LVIF_IMAGE)
        row.image = change.image;
    if (changed & LVIF_STATE)
        lv.rows.SetState(index, MergedState(row.state, change));
}

// What a new selection or focus does to the other rows (nested
// notifications). Returns false when the window did not survive it.
bool FollowStateChange(ListView &lv, int index, UINT oldState, UINT newState)
{
    HWND self = lv.self;
    UINT gained = newState & ~oldState;
    UINT lost = oldState & ~newState;
    if ((gained & LVIS_SELECTED) && (lv.Style() & LVS_SINGLESEL)) {
        DeselectAllExcept(lv, index);
        if (!IsWindow(self))
            return false;
    }
    if (gained & LVIS_FOCUSED) {
        int previous = lv.focused;
        lv.focused = index;
        if (previous != index && lv.ValidRow(previous)) {
            SetItemState(lv, previous, 0, LVIS_FOCUSED);
            if (!IsWindow(self))
                return false;
        }
        if (lv.ValidRow(index))
            EnsureVisible(lv, index, Partial::NotAllowed);
    } else if ((lost & LVIS_FOCUSED) && lv.focused == index) {
        lv.focused = -1;
    }
    return true;
}

const char *NotificationName(UINT code)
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
        return "notification";
    }
}

// A notification on the trace, then sent: every row of a fill sends
// some, so the untraced path keeps no frame for the line.
[[gnu::cold, gnu::noinline]] LRESULT SendTraced(ListView &lv, NMHDR *header)
{
    if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED ||
        header->code == LVN_INSERTITEM || header->code == LVN_DELETEITEM) {
        auto *nm = reinterpret_cast<const NMLISTVIEW *>(header);
        trace::Print(trace::Channel::ListView, "%p %s item %d state %#x to %#x, changed %#x",
                     static_cast<void *>(lv.self), NotificationName(header->code), nm->iItem,
                     nm->uOldState, nm->uNewState, nm->uChanged);
    } else {
        trace::Print(trace::Channel::ListView, "%p %s", static_cast<void *>(lv.self),
                     NotificationName(header->code));
    }
    return SendMessageW(lv.notify, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

} // namespace

LRESULT Notify(ListView &lv, UINT code, NMHDR *header)
{
    header->hwndFrom = lv.self;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(lv.self));
    header->code = code;
    if (lv.notify == nullptr)
        return 0;
    if (trace::On(trace::Channel::ListView)) [[unlikely]]
        return SendTraced(lv, header);
    return SendMessageW(lv.notify, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT NotifyCode(ListView &lv, UINT code)
{
    NMHDR header = {};
    return Notify(lv, code, &header);
}

LRESULT NotifyListView(ListView &lv, UINT code, int item)
{
    NMLISTVIEW nm = {};
    nm.iItem = item;
    if (lv.ValidRow(item))
        nm.lParam = lv.rows.At(item).param;
    return Notify(lv, code, &nm.hdr);
}

void NotifyClick(ListView &lv, POINT pt, int item, int subItem)
{
    NMITEMACTIVATE nm = {};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = pt;
    Notify(lv, NM_CLICK, &nm.hdr);
}

Outcome ChangeItem(ListView &lv, int index, const ItemChange &change)
{
    HWND self = lv.self;
    if (!lv.ValidRow(index))
        return Outcome::Refused;
    if (change.mask == 0)
        return Outcome::Done;

    // The row is looked up once before the parent is asked and once after
    // (its answer may have moved or changed it).
    const Row *row = &lv.rows.At(index);
    NMLISTVIEW asking = Describe(*row, index, change, Differences(*row, change));
    if (Notify(lv, LVN_ITEMCHANGING, &asking.hdr) != 0)
        return Outcome::Refused;
    if (!IsWindow(self) || !lv.ValidRow(index))
        return Outcome::Refused;

    // The parent may have changed the row while it was asked: compare anew.
    Row &now = lv.rows.At(index);
    UINT changed = Differences(now, change);
    if (changed == 0)
        return Outcome::Done;
    NMLISTVIEW told = Describe(now, index, change, changed);
    Store(lv, index, now, change, changed);
    InvalidateRow(lv, index);

    if ((changed & LVIF_STATE) && !FollowStateChange(lv, index, told.uOldState, told.uNewState))
        return Outcome::Done;
    // A parent that removed the row meanwhile hears nothing more of it.
    if (lv.ValidRow(index))
        Notify(lv, LVN_ITEMCHANGED, &told.hdr);
    return Outcome::Done;
}

Outcome SetItemState(ListView &lv, int index, UINT state, UINT stateMask)
{
    ItemChange change;
    change.mask = LVIF_STATE;
    change.state = state;
    change.stateMask = stateMask;
    if (index != -1)
        return ChangeItem(lv, index, change);

    // All rows. Deselecting when nothing is selected is common and free;
    // selecting all rows of a single-selection list or focusing all rows
    // makes no sense and is refused.
    if ((stateMask & ~LVIS_SELECTED) == 0 && (state & stateMask) == 0 &&
        lv.rows.SelectedCount() == 0)
        return Outcome::Done;
    if ((state & stateMask & LVIS_SELECTED) && (lv.Style() & LVS_SINGLESEL))
        return Outcome::Refused;
    if (state & stateMask & LVIS_FOCUSED)
        return Outcome::Refused;
    HWND self = lv.self;
    Outcome outcome = Outcome::Done;
    for (int i = 0; i < lv.rows.Count(); ++i) {
        if (ChangeItem(lv, i, change) == Outcome::Refused)
            outcome = Outcome::Refused;
        if (!IsWindow(self))
            return outcome;
    }
    return outcome;
}

void DeselectAllExcept(ListView &lv, int keep)
{
    HWND self = lv.self;
    for (int i = lv.rows.NextSelected(-1); i != -1; i = lv.rows.NextSelected(i)) {
        if (i == keep)
            continue;
        SetItemState(lv, i, 0, LVIS_SELECTED);
        if (!IsWindow(self))
            return;
    }
}

void SelectOnly(ListView &lv, int index)
{
    HWND self = lv.self;
    DeselectAllExcept(lv, index);
    if (!IsWindow(self))
        return;
    SetItemState(lv, index, kSelectFocus, kSelectFocus);
}

void ToggleCheckbox(ListView &lv, int index)
{
    if (!lv.Checkboxes() || !lv.ValidRow(index))
        return;
    UINT image = (lv.rows.At(index).state & LVIS_STATEIMAGEMASK) >> 12;
    if (image != 1 && image != 2)
        return;
    SetItemState(lv, index, INDEXTOSTATEIMAGEMASK(image ^ 3u), LVIS_STATEIMAGEMASK);
}

int InsertItem(ListView &lv, const LVITEMW &item)
{
    if (item.iSubItem != 0 || item.iItem < 0)
        return -1;
    int index = std::min(item.iItem, lv.rows.Count());
    UINT wanted = (item.mask & LVIF_STATE) ? item.state : 0;
    if (lv.Checkboxes() && (wanted & LVIS_STATEIMAGEMASK) == 0)
        wanted |= INDEXTOSTATEIMAGEMASK(1u);
    // Selection and focus come after, through SetItemState.
    Row &row = lv.rows.Insert(index);
    row.state = wanted & ~kSelectFocus;
    if (item.mask & LVIF_TEXT)
        row.SetCell(0, TextOf(item.pszText));
    if (item.mask & LVIF_PARAM)
        row.param = item.lParam;
    if (item.mask & LVIF_IMAGE)
        row.image = item.iImage;
    WCE_TRACE(ListView, "%p insert row %d of %d: %s", static_cast<void *>(lv.self), index,
              lv.rows.Count(), trace::Quoted(lv.rows.At(index).Cell(0).Wide()).c_str());
    if (lv.focused >= index)
        ++lv.focused;
    InvalidateFrom(lv, index);

    HWND self = lv.self;
    if (wanted & kSelectFocus) {
        SetItemState(lv, index, wanted & kSelectFocus, kSelectFocus);
        if (!IsWindow(self))
            return index;
    }
    if (lv.ValidRow(index))
        NotifyListView(lv, LVN_INSERTITEM, index);
    return index;
}

bool DeleteItem(ListView &lv, int index)
{
    HWND self = lv.self;
    if (!lv.ValidRow(index))
        return false;
    SetItemState(lv, index, 0, kSelectFocus);
    if (!IsWindow(self) || !lv.ValidRow(index))
        return false;
    NotifyListView(lv, LVN_DELETEITEM, index);
    if (!IsWindow(self) || !lv.ValidRow(index))
        return false;
    WCE_TRACE(ListView, "%p remove row %d of %d", static_cast<void *>(lv.self), index,
              lv.rows.Count());
    lv.rows.Erase(index);
    if (lv.focused == index)
        lv.focused = -1;
    else if (lv.focused > index)
        --lv.focused;
    ClampTop(lv);
    InvalidateFrom(lv, index);
    return true;
}

void DeleteAllItems(ListView &lv)
{
    HWND self = lv.self;
    // Selection and focus go without notifications, as on Windows.
    for (int i = lv.rows.NextSelected(-1); i != -1; i = lv.rows.NextSelected(i))
        lv.rows.SetState(i, lv.rows.At(i).state & ~LVIS_SELECTED);
    if (lv.ValidRow(lv.focused))
        lv.rows.SetState(lv.focused, lv.rows.At(lv.focused).state & ~LVIS_FOCUSED);
    lv.focused = -1;

    // A nonzero answer to LVN_DELETEALLITEMS spares the parent one
    // LVN_DELETEITEM per row.
    bool perRow = NotifyListView(lv, LVN_DELETEALLITEMS, -1) == 0;
    if (!IsWindow(self))
        return;
    if (!perRow)
        lv.rows.Clear();
    while (lv.rows.Count() > 0) {
        int last = lv.rows.Count() - 1;
        if (perRow) {
            NotifyListView(lv, LVN_DELETEITEM, last);
            if (!IsWindow(self))
                return;
            if (last != lv.rows.Count() - 1)
                continue;
        }
        lv.rows.Erase(last);
    }
    lv.focused = -1;
    lv.top = 0;
    InvalidateAll(lv);
}

} // namespace wce::listview
