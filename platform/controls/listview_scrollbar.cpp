/*
 * The list view's vertical scroll bar, drawn beside the rows when they do
 * not all fit: an arrow at each end, the track, and the thumb, whose size
 * and place show the page among all rows. Every measure comes from the
 * list's own geometry and the system metrics (SM_CXVSCROLL wide, arrows
 * SM_CYVSCROLL high, a thumb at least SM_CYVTHUMB), whatever a pixel is.
 *
 * A tap on an arrow scrolls one row, on the track a page towards the tap;
 * the thumb follows the pointer while it is dragged. The same scrolling
 * answers WM_VSCROLL. Taps on the bar leave selection and focus alone.
 *
 * Not done: auto-repeat while the button is held, a horizontal bar, the
 * bar in the non-client area (GetScrollInfo knows nothing of it).
 */
#include "controls/instance.h"
#include "controls/listview_internal.h"
#include "gdi/shapes.h"

#include <algorithm>

namespace wce::listview
{

namespace
{

bool Inside(const RECT &rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

int Highest(const ListView &lv)
{
    return std::max(0, lv.rows.Count() - std::max(1, CountPerPage(lv)));
}

// The thumb's top for a first row shown of `top`, within the track.
int ThumbTopFor(const ScrollBarParts &parts, int top, int highest)
{
    int travel = (parts.down.top - parts.up.bottom) - (parts.thumb.bottom - parts.thumb.top);
    if (highest <= 0 || travel <= 0)
        return parts.up.bottom;
    return parts.up.bottom + static_cast<int>(static_cast<long long>(top) * travel / highest);
}

ListView *Instance(HWND list)
{
    WCHAR name[32] = {};
    if (!GetClassNameW(list, name, 32) || std::u16string_view(name) != WC_LISTVIEWW)
        return nullptr;
    return controls::InstanceOf<ListView>(list);
}

} // namespace

ScrollBarParts ScrollBarLayout(const ListView &lv)
{
    ScrollBarParts parts;
    int page = CountPerPage(lv);
    int count = lv.rows.Count();
    if (page <= 0 || count <= page)
        return parts;
    RECT client = {};
    GetClientRect(lv.self, &client);
    int width = GetSystemMetrics(SM_CXVSCROLL);
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int minThumb = std::max(1, GetSystemMetrics(SM_CYVTHUMB));
    parts.bar = {client.right - width, HeaderHeight(lv), client.right, client.bottom};
    int height = parts.bar.bottom - parts.bar.top;
    // Too short for both arrows and a thumb: the arrows go.
    if (height < 2 * arrow + minThumb)
        arrow = 0;
    parts.up = {parts.bar.left, parts.bar.top, parts.bar.right, parts.bar.top + arrow};
    parts.down = {parts.bar.left, parts.bar.bottom - arrow, parts.bar.right, parts.bar.bottom};
    int track = parts.down.top - parts.up.bottom;
    int thumb = std::clamp(static_cast<int>(static_cast<long long>(track) * page / count),
                           std::min(minThumb, track), track);
    parts.thumb = {parts.bar.left, 0, parts.bar.right, thumb};
    int thumbTop = ThumbTopFor(parts, lv.top, Highest(lv));
    parts.thumb.top = thumbTop;
    parts.thumb.bottom = thumbTop + thumb;
    parts.pageUp = {parts.bar.left, parts.up.bottom, parts.bar.right, parts.thumb.top};
    parts.pageDown = {parts.bar.left, parts.thumb.bottom, parts.bar.right, parts.down.top};
    parts.shown = true;
    return parts;
}

void PaintScrollBar(const ListView &lv, HDC dc)
{
    ScrollBarParts parts = ScrollBarLayout(lv);
    if (!parts.shown)
        return;
    gdi::DrawScrollBar(dc, parts.bar, parts.up.bottom - parts.up.top, parts.thumb);
}

LRESULT OnVScroll(ListView &lv, int code, int position)
{
    int page = std::max(1, CountPerPage(lv));
    switch (code) {
    case SB_LINEUP:
        ScrollTo(lv, lv.top - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(lv, lv.top + 1);
        break;
    case SB_PAGEUP:
        ScrollTo(lv, lv.top - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(lv, lv.top + page);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(lv, position);
        break;
    case SB_TOP:
        ScrollTo(lv, 0);
        break;
    case SB_BOTTOM:
        ScrollTo(lv, Highest(lv));
        break;
    default:
        break;
    }
    return 0;
}

bool ScrollBarButtonDown(ListView &lv, POINT pt)
{
    ScrollBarParts parts = ScrollBarLayout(lv);
    if (!parts.shown || !Inside(parts.bar, pt))
        return false;
    if (Inside(parts.thumb, pt)) {
        lv.thumbGrab = pt.y - parts.thumb.top;
        lv.draggingThumb = true;
        SetCapture(lv.self);
    } else if (Inside(parts.up, pt)) {
        OnVScroll(lv, SB_LINEUP, 0);
    } else if (Inside(parts.down, pt)) {
        OnVScroll(lv, SB_LINEDOWN, 0);
    } else if (Inside(parts.pageUp, pt)) {
        OnVScroll(lv, SB_PAGEUP, 0);
    } else if (Inside(parts.pageDown, pt)) {
        OnVScroll(lv, SB_PAGEDOWN, 0);
    }
    return true;
}

bool ScrollBarMouseMove(ListView &lv, POINT pt)
{
    if (!lv.draggingThumb)
        return false;
    ScrollBarParts parts = ScrollBarLayout(lv);
    if (!parts.shown)
        return true;
    int travel = (parts.down.top - parts.up.bottom) - (parts.thumb.bottom - parts.thumb.top);
    int thumbTop =
        std::clamp(static_cast<int>(pt.y) - lv.thumbGrab, static_cast<int>(parts.up.bottom),
                   static_cast<int>(parts.up.bottom) + std::max(0, travel));
    int highest = Highest(lv);
    int top = travel > 0
                  ? static_cast<int>((static_cast<long long>(thumbTop - parts.up.bottom) * highest +
                                      travel / 2) /
                                     travel)
                  : 0;
    OnVScroll(lv, SB_THUMBTRACK, top);
    return true;
}

bool ScrollBarButtonUp(ListView &lv)
{
    if (!lv.draggingThumb)
        return false;
    lv.draggingThumb = false;
    if (GetCapture() == lv.self)
        ReleaseCapture();
    return true;
}

bool GetScrollBarParts(HWND list, ScrollBarParts *parts)
{
    ListView *lv = Instance(list);
    if (lv == nullptr || parts == nullptr)
        return false;
    *parts = ScrollBarLayout(*lv);
    return true;
}

} // namespace wce::listview
