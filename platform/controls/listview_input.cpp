/*
 * The list view's input: taps, keys, the wheel and the keyboard focus.
 * Everything the user changes goes through the state code, so the parent
 * hears of it as of any change the program makes.
 *
 * A tap on a row's check box sends NM_CLICK and switches the box, and
 * leaves selection, focus state and keyboard focus alone, as comctl32
 * does. A tap on the row's label (its first column; with
 * LVS_EX_FULLROWSELECT anywhere on the row) selects it, gives it the
 * focus state and takes the keyboard focus; NM_CLICK follows when the
 * button comes up, naming the row and column tapped. A tap beside the
 * rows (below them, right of them, and without LVS_EX_FULLROWSELECT on
 * their other columns) takes the keyboard focus and clears the selection,
 * as LVM_HITTEST finds no row there.
 * Taps on the scroll bar are the scroll bar's (listview_scrollbar.cpp).
 */
#include "controls/listview_internal.h"

#include <algorithm>

namespace wce::listview
{

namespace
{

constexpr UINT kSelectFocus = LVIS_SELECTED | LVIS_FOCUSED;
constexpr int kWheelDelta = 120;
constexpr int kRowsPerNotch = 3;

void TakeFocus(ListView &lv)
{
    if (!lv.hasFocus)
        SetFocus(lv.self);
}

// Where a navigation key moves the focus row to, or -1 for nowhere.
int KeyTarget(const ListView &lv, int key)
{
    int count = lv.rows.Count();
    int focus = lv.focused;
    int page = std::max(1, CountPerPage(lv));
    if (count == 0)
        return -1;
    switch (key) {
    case VK_SPACE:
        return focus;
    case VK_HOME:
        return 0;
    case VK_END:
        return count - 1;
    case VK_UP:
        return focus > 0 ? focus - 1 : -1;
    case VK_DOWN:
        return focus + 1 < count ? focus + 1 : -1;
    case VK_PRIOR:
        // The first page step goes to the top row shown, the next ones a page up.
        return std::max(0, focus == lv.top ? lv.top - page + 1 : lv.top);
    case VK_NEXT: {
        int bottom = lv.top + page - 1;
        return std::min(count - 1, focus == bottom ? focus + page - 1 : bottom);
    }
    default:
        return -1;
    }
}

} // namespace

LRESULT OnLButtonDown(ListView &lv, WPARAM keys, POINT pt)
{
    (void)keys; // no multiple selection: Shift and Ctrl change nothing
    HWND self = lv.self;
    if (ScrollBarButtonDown(lv, pt))
        return 0;
    LVHITTESTINFO hit = {};
    hit.pt = pt;
    int index = HitTest(lv, &hit, HitKind::Row);
    if (index >= 0 && lv.Checkboxes() && hit.flags == LVHT_ONITEMSTATEICON) {
        lv.buttonDown = false;
        NotifyClick(lv, pt, index, 0);
        if (IsWindow(self))
            ToggleCheckbox(lv, index);
        return 0;
    }
    lv.buttonDown = true;
    if (index < 0) {
        TakeFocus(lv);
        if (IsWindow(self))
            DeselectAllExcept(lv, -1);
        return 0;
    }
    bool alone =
        (lv.rows.At(index).state & kSelectFocus) == kSelectFocus && lv.rows.SelectedCount() == 1;
    if (!alone)
        SelectOnly(lv, index);
    if (IsWindow(self))
        TakeFocus(lv);
    return 0;
}

LRESULT OnLButtonUp(ListView &lv, WPARAM keys, POINT pt)
{
    (void)keys;
    if (ScrollBarButtonUp(lv) || !lv.buttonDown)
        return 0;
    lv.buttonDown = false;
    LVHITTESTINFO hit = {};
    hit.pt = pt;
    HitTest(lv, &hit, HitKind::Cell);
    NotifyClick(lv, pt, hit.iItem, hit.iSubItem);
    return 0;
}

LRESULT OnKeyDown(ListView &lv, int key)
{
    HWND self = lv.self;
    NMLVKEYDOWN nm = {};
    nm.wVKey = static_cast<WORD>(key);
    Notify(lv, LVN_KEYDOWN, &nm.hdr);
    if (!IsWindow(self))
        return 0;

    if (key == VK_SPACE) {
        ToggleCheckbox(lv, lv.focused);
        if (!IsWindow(self))
            return 0;
    }
    int target = KeyTarget(lv, key);
    if (target < 0 || (target == lv.focused && key != VK_SPACE))
        return 0;
    SelectOnly(lv, target);
    if (IsWindow(self))
        EnsureVisible(lv, target, Partial::NotAllowed);
    return 0;
}

LRESULT OnMouseWheel(ListView &lv, int delta)
{
    lv.wheelRemainder += delta;
    int notches = lv.wheelRemainder / kWheelDelta;
    lv.wheelRemainder -= notches * kWheelDelta;
    if (notches != 0)
        ScrollTo(lv, lv.top - notches * kRowsPerNotch);
    return 0;
}

LRESULT OnSetFocus(ListView &lv)
{
    HWND self = lv.self;
    if (lv.hasFocus)
        return 0;
    NotifyCode(lv, NM_SETFOCUS);
    if (!IsWindow(self))
        return 0;
    lv.hasFocus = true;
    InvalidateAll(lv);
    return 0;
}

LRESULT OnKillFocus(ListView &lv)
{
    HWND self = lv.self;
    lv.wheelRemainder = 0;
    if (!lv.hasFocus)
        return 0;
    NotifyCode(lv, NM_KILLFOCUS);
    if (!IsWindow(self))
        return 0;
    lv.hasFocus = false;
    lv.buttonDown = false;
    InvalidateAll(lv);
    return 0;
}

} // namespace wce::listview
