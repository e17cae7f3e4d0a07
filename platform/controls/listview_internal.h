/*
 * The list view's per-window state and the functions its files share.
 *
 * listview.cpp        window procedure, creation, items, subitems, columns
 * listview_state.cpp  state changes, selection, focus and every notification
 * listview_layout.cpp geometry, hit testing, scrolling and painting
 * listview_input.cpp  mouse, keyboard and keyboard focus
 * listview_search.cpp incremental search by typed characters
 * listview_scrollbar.cpp the vertical scroll bar beside the rows
 * listview_rows.cpp   the row storage
 *
 * Re-entrancy: every notification is a SendMessage to the parent, whose
 * handler may send any list view message back, even destroy the window.
 * So no Row reference is kept across a notification, row positions are
 * checked again after one, and nothing touches the state of a window that
 * did not survive it (Alive()).
 */
#ifndef WCE_CONTROLS_LISTVIEW_INTERNAL_H
#define WCE_CONTROLS_LISTVIEW_INTERNAL_H

#include "controls/listview.h"
#include "controls/listview_rows.h"
#include "crt/runtime.h"

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace wce::listview
{

struct Column {
    int fmt = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;
    std::u16string text;
};

enum class Outcome { Done, Refused };

// A text the program passed in; callback texts are not kept (empty).
inline std::u16string_view TextOf(const char16_t *text)
{
    if (text == nullptr || text == LPSTR_TEXTCALLBACKW)
        return {};
    return std::u16string_view(text, wce_wcslen(text));
}

// What the user has typed for the incremental search, and when.
struct Search {
    std::u16string prefix;
    DWORD lastTick = 0;
};

struct ListView {
    HWND self = nullptr;
    HWND notify = nullptr; // the parent at creation: receives WM_NOTIFY
    DWORD exStyle = 0;
    HFONT font = nullptr;
    mutable int lineHeight = 0; // of the font, measured when first needed
    bool hasFocus = false;
    bool redraw = true;
    bool buttonDown = false;
    bool draggingThumb = false;
    int thumbGrab = 0; // where in the thumb the pointer took it
    int focused = -1;  // the row with LVIS_FOCUSED, or -1
    int top = 0;       // first row shown
    int wheelRemainder = 0;
    Search search;
    RowStore rows;
    std::vector<Column> columns;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(self, GWL_STYLE)); }
    bool Alive() const { return IsWindow(self) != FALSE; }
    bool ValidRow(int index) const { return index >= 0 && index < rows.Count(); }
    bool Checkboxes() const { return (exStyle & LVS_EX_CHECKBOXES) != 0; }
    bool FullRowSelect() const { return (exStyle & LVS_EX_FULLROWSELECT) != 0; }
};

// listview_state.cpp: the one place where row state changes and where
// LVN_ITEMCHANGING / LVN_ITEMCHANGED go out.
struct ItemChange {
    UINT mask = 0; // LVIF_STATE, LVIF_TEXT, LVIF_PARAM, LVIF_IMAGE
    UINT state = 0;
    UINT stateMask = 0;
    const char16_t *text = nullptr;
    LPARAM param = 0;
    int image = 0;
};
Outcome ChangeItem(ListView &lv, int index, const ItemChange &change);
Outcome SetItemState(ListView &lv, int index, UINT state, UINT stateMask); // index -1: all
void SelectOnly(ListView &lv, int index); // select and focus `index`, deselect the rest
void DeselectAllExcept(ListView &lv, int keep);
void ToggleCheckbox(ListView &lv, int index);
int InsertItem(ListView &lv, const LVITEMW &item); // the row's position, or -1
bool DeleteItem(ListView &lv, int index);
void DeleteAllItems(ListView &lv);
LRESULT Notify(ListView &lv, UINT code, NMHDR *header);
LRESULT NotifyCode(ListView &lv, UINT code);
LRESULT NotifyListView(ListView &lv, UINT code, int item);
void NotifyClick(ListView &lv, POINT pt, int item, int subItem);

// listview_layout.cpp
enum class Partial { Allowed, NotAllowed };
int HeaderHeight(const ListView &lv);
int CountPerPage(const ListView &lv);
int ColumnLeft(const ListView &lv, int column);
int RowsRight(const ListView &lv);
bool ItemRect(const ListView &lv, int index, int code, RECT *rect);
// LVM_HITTEST finds rows only, LVM_SUBITEMHITTEST their cells too.
enum class HitKind { Row, Cell };
int HitTest(const ListView &lv, LVHITTESTINFO *info, HitKind kind);
void EnsureVisible(ListView &lv, int index, Partial partial);
void ScrollTo(ListView &lv, int top);
void ClampTop(ListView &lv);
void InvalidateRow(const ListView &lv, int index);
void InvalidateFrom(const ListView &lv, int index);
void InvalidateAll(const ListView &lv);
void Paint(ListView &lv, HDC dc);

// listview_input.cpp
LRESULT OnLButtonDown(ListView &lv, WPARAM keys, POINT pt);
LRESULT OnLButtonUp(ListView &lv, WPARAM keys, POINT pt);
LRESULT OnKeyDown(ListView &lv, int key);
LRESULT OnMouseWheel(ListView &lv, int delta);

// listview_search.cpp
LRESULT OnChar(ListView &lv, char16_t c);

// listview_scrollbar.cpp; the Button and Move calls answer whether the
// event was the scroll bar's.
ScrollBarParts ScrollBarLayout(const ListView &lv);
void PaintScrollBar(const ListView &lv, HDC dc);
LRESULT OnVScroll(ListView &lv, int code, int position);
bool ScrollBarButtonDown(ListView &lv, POINT pt);
bool ScrollBarMouseMove(ListView &lv, POINT pt);
bool ScrollBarButtonUp(ListView &lv);
LRESULT OnSetFocus(ListView &lv);
LRESULT OnKillFocus(ListView &lv);

} // namespace wce::listview

#endif
