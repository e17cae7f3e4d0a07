// Shapes in device pixels: filled rectangles, outlines, the focus
// rectangle (XOR, as Windows draws it), 3-D edges, check boxes and push
// buttons, scroll bars, icons.  Each shape is also kept on the surface for
// character displays, which draw it with box characters.
#include "gdi/shapes.h"

#include "gdi/context.h"
#include "gdi/objects.h"

#include "gdi/surface.h"
#include "resource/icon.h"

#include <algorithm>

namespace
{

using namespace wce::gdi;

// The right end is left out, as in a RECT: left 2 and right 5 draw pixels 2, 3 and 4.
void HorizontalLine(DeviceContext &dc, int left, int right, int y, COLORREF colour)
{
    for (int x = left; x < right; ++x)
        PutPixel(dc, x, y, colour);
}

void VerticalLine(DeviceContext &dc, int x, int top, int bottom, COLORREF colour)
{
    for (int y = top; y < bottom; ++y)
        PutPixel(dc, x, y, colour);
}

// One pixel band inside `r`: top and left in one colour, bottom and right
// in another, on the sides named by BF_* flags.
void Band(DeviceContext &dc, const RECT &r, UINT sides, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (sides & BF_TOP)
        HorizontalLine(dc, r.left, r.right, r.top, topLeft);
    if (sides & BF_LEFT)
        VerticalLine(dc, r.left, r.top, r.bottom, topLeft);
    // Bottom and right are drawn after top and left, so with all four sides the top right and
    // bottom left corners take the second colour.
    if (sides & BF_BOTTOM)
        HorizontalLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
    if (sides & BF_RIGHT)
        VerticalLine(dc, r.right - 1, r.top, r.bottom, bottomRight);
}

// Only the sides that were drawn move inwards; on the others the inner band and the inside still
// reach the rectangle's edge.
void Shrink(RECT &r, UINT sides)
{
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
}

// The 3-D edge of DrawEdge: an outer and an inner band, each raised or
// sunken.  Returns the rectangle inside it.
// BF_SOFT swaps the two lights of a raised edge's top and left: the
// highlight outside, the 3-D light inside, as push buttons have them.
RECT Edge(DeviceContext &dc, RECT r, UINT edge, UINT sides, UINT flags = 0)
{
    bool soft = (flags & BF_SOFT) != 0;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        bool raised = edge & BDR_RAISEDOUTER;
        Band(dc, r, sides,
             GetSysColor(raised ? (soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT) : COLOR_BTNSHADOW),
             GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
        Shrink(r, sides);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        bool raised = edge & BDR_RAISEDINNER;
        Band(dc, r, sides,
             GetSysColor(raised ? (soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT) : COLOR_3DDKSHADOW),
             GetSysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
        Shrink(r, sides);
    }
    return r;
}

wce::Shape MakeShape(wce::ShapeKind kind, const RECT &rect, COLORREF colour)
{
    wce::Shape shape;
    shape.kind = kind;
    shape.rect = rect;
    shape.colour = colour;
    return shape;
}

// The face with a soft raised edge, sunken while pushed.
void PushButtonFace(DeviceContext &dc, const RECT &rect, bool pushed, bool emphasis, COLORREF ink)
{
    FillArea(dc, rect, GetSysColor(COLOR_BTNFACE));
    Edge(dc, rect, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT, pushed ? 0 : BF_SOFT);
    wce::Shape shape = MakeShape(wce::ShapeKind::Button, rect, ink);
    shape.on = pushed;
    shape.emphasis = emphasis;
    KeepShape(dc, shape, nullptr);
}

// The pixels of a focus rectangle: every other one of its outline
// inverted, so drawing it twice takes it away again.
void FocusDots(DeviceContext &dc, const RECT &r)
{
    wce::Surface &surface = wce::TheSurface();
    auto invert = [&](int x, int y) {
        if (((x + y) & 1) == 0 && PixelVisible(dc, x, y, nullptr))
            surface.InvertPixel(dc.origin.x + x, dc.origin.y + y);
    };
    for (int x = r.left; x < r.right; ++x) {
        invert(x, r.top);
        if (r.bottom - 1 > r.top)
            invert(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        invert(r.left, y);
        if (r.right - 1 > r.left)
            invert(r.right - 1, y);
    }
}

} // namespace

namespace wce::gdi
{

void DrawPushButtonFace(HDC hdc, const RECT &rect, ButtonRole role, bool pushed)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return;
    RECT face = rect;
    bool emphasis = role == ButtonRole::Default;
    if (emphasis) {
        FillArea(*dc, face, GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&face, -1, -1);
    }
    PushButtonFace(*dc, face, pushed, emphasis, GetSysColor(COLOR_BTNTEXT));
}

// Painted from back to front: the trough, the two end buttons, their arrows, then the thumb.
// `arrow` is the height of an end button, and `thumb` is in the same coordinates as `bar`.
void DrawScrollBar(HDC hdc, const RECT &bar, int arrow, const RECT &thumb)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || IsRectEmpty(&bar))
        return;
    FillArea(*dc, bar, GetSysColor(COLOR_SCROLLBAR));
    auto button = [dc](const RECT &face) {
        // An empty face draws nothing, so a caller can pass a thumb without height to show none.
        if (face.bottom <= face.top)
            return;
        FillArea(*dc, face, GetSysColor(COLOR_BTNFACE));
        Edge(*dc, face, EDGE_RAISED, BF_RECT);
    };
    button(RECT{bar.left, bar.top, bar.right, bar.top + arrow});
    button(RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom});
    // The arrows: small triangles in the middle of their buttons.
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    int middle = (bar.left + bar.right) / 2;
    // Four rows of 1, 3, 5 and 7 pixels, left out when the buttons are 8 pixels high or less. For
    // a bar from 0 to 100 with arrow 16, the upper triangle runs from its tip at 6 down to 9, and
    // the lower one from its tip at 93 up to 90.
    for (int row = 0; row < 4 && arrow > 8; ++row) {
        int up = bar.top + (arrow - 4) / 2 + row;
        int down = bar.bottom - arrow + (arrow - 4) / 2 + 3 - row;
        for (int x = middle - row; x <= middle + row; ++x) {
            PutPixel(*dc, x, up, ink);
            PutPixel(*dc, x, down, ink);
        }
    }
    button(thumb);
    wce::Shape shape = MakeShape(wce::ShapeKind::ScrollBar, bar, GetSysColor(COLOR_WINDOWTEXT));
    // The thumb's edges get the DC's origin added here, while the bar's rectangle goes to
    // KeepShape still relative to the DC.
    shape.thumbTop = dc->origin.y + thumb.top;
    shape.thumbBottom = dc->origin.y + thumb.bottom;
    shape.arrow = arrow;
    KeepShape(*dc, shape, nullptr);
}

void DrawFocusDots(HDC hdc, const RECT &rect)
{
    if (DeviceContext *dc = FindDC(hdc))
        FocusDots(*dc, rect);
}

void KeepLineBand(HDC hdc, const RECT &band, int firstTop, int pitch, COLORREF background)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || pitch <= 0 || band.bottom <= firstTop)
        return;
    wce::Shape shape = MakeShape(wce::ShapeKind::Lines, band, background);
    shape.lineTop = dc->origin.y + firstTop;
    shape.linePitch = pitch;
    KeepShape(*dc, shape, nullptr);
}

} // namespace wce::gdi

WINAPI_BEGIN

int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    DeviceContext *dc = FindDC(hDC);
    COLORREF colour;
    if (!dc || !lprc)
        return 0;
    // A null brush, or a handle that is no brush, paints nothing yet still reports success.
    if (!BrushColour(hbr, &colour))
        return 1;
    FillArea(*dc, *lprc, colour);
    return 1;
}

BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    RECT r{nLeftRect, nTopRect, nRightRect, nBottomRect};
    COLORREF fill;
    // The inside is filled first so that the outline lands on top of it. A null brush leaves the
    // inside as it was.
    if (BrushColour(dc->brush, &fill))
        FillArea(*dc, r, fill);
    GdiObject *pen = FindObject(dc->pen);
    // Without a visible pen there is no outline, so no frame is kept for character displays
    // either.
    if (!pen || pen->pen.lopnStyle == PS_NULL)
        return TRUE;
    COLORREF colour = pen->pen.lopnColor;
    Band(*dc, r, BF_RECT, colour, colour);
    KeepShape(*dc, MakeShape(wce::ShapeKind::Frame, r, colour), nullptr);
    return TRUE;
}

// The dotted outline, and for a character display the cells it encloses
// in reverse video (drawn twice, both go away again).
BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc)
{
    DeviceContext *dc = FindDC(hDC);
    if (!dc || !lprc)
        return FALSE;
    FocusDots(*dc, *lprc);
    wce::Inversion inversion;
    inversion.rect = *lprc;
    OffsetRect(&inversion.rect, dc->origin.x, dc->origin.y);
    inversion.clip = ScreenClip(*dc, nullptr);
    inversion.window = dc->top;
    wce::TheSurface().ToggleInversion(inversion);
    return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || !qrc)
        return FALSE;
    UINT sides = grfFlags & BF_RECT;
    RECT inside = Edge(*dc, *qrc, edge, sides, grfFlags);
    if (grfFlags & BF_MIDDLE)
        FillArea(*dc, inside, GetSysColor(COLOR_BTNFACE));
    wce::Shape shape = MakeShape(wce::ShapeKind::Frame, *qrc, GetSysColor(COLOR_BTNSHADOW));
    shape.sides = sides;
    KeepShape(*dc, shape, nullptr);
    if (grfFlags & BF_ADJUST)
        *qrc = inside;
    return TRUE;
}

// DFCS_BUTTONCHECK: a sunken white box of 13 pixels, left in the rectangle
// and in its middle row, ticked with DFCS_CHECKED.  DFCS_BUTTONPUSH: the
// face with a soft raised edge (BF_SOFT), sunken while pushed.
BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || !lprc || uType != DFC_BUTTON)
        return FALSE;
    COLORREF ink = GetSysColor((uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    if ((uState & 0x1F) == DFCS_BUTTONCHECK) {
        int size = std::min<int>({13, lprc->right - lprc->left, lprc->bottom - lprc->top});
        int top = lprc->top + (lprc->bottom - lprc->top - size) / 2;
        RECT box{lprc->left, top, lprc->left + size, top + size};
        FillArea(*dc, box, GetSysColor(COLOR_WINDOW));
        RECT inside = Edge(*dc, box, EDGE_SUNKEN, BF_RECT);
        if (uState & DFCS_CHECKED) {
            // The tick: down from the left third, then up to the right.
            int w = inside.right - inside.left;
            int h = inside.bottom - inside.top;
            for (int i = 0; i < w - 2; ++i) {
                int x = inside.left + 1 + i;
                int y = i < w / 3 ? inside.top + h / 2 + i - 1
                                  : inside.top + h / 2 + w / 3 - 1 - (i - w / 3);
                for (int t = 0; t < 3; ++t)
                    PutPixel(*dc, x, y + t, ink);
            }
        }
        wce::Shape shape = MakeShape(wce::ShapeKind::Check, box, ink);
        shape.on = (uState & DFCS_CHECKED) != 0;
        KeepShape(*dc, shape, nullptr);
        return TRUE;
    }
    if ((uState & 0x1F) == DFCS_BUTTONPUSH) {
        PushButtonFace(*dc, *lprc, (uState & DFCS_PUSHED) != 0, false, ink);
        return TRUE;
    }
    return FALSE;
}

// The icon at SM_CXICON by SM_CYICON pixels, blended over what is there.
BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    DeviceContext *dc = FindDC(hDC);
    const wce::resource::Icon *icon = wce::resource::IconFromHandle(hIcon);
    if (!dc || !icon || icon->width <= 0 || icon->height <= 0)
        return FALSE;
    int width = GetSystemMetrics(SM_CXICON);
    int height = GetSystemMetrics(SM_CYICON);
    wce::Surface &surface = wce::TheSurface();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Takes the nearest source pixel without smoothing: a 16 pixel icon drawn 32 wide
            // reads column 5 * 16 / 32 = 2 for x = 5.
            uint32_t argb = icon->Pixel(x * icon->width / width, y * icon->height / height);
            if ((argb >> 24) == 0 || !PixelVisible(*dc, X + x, Y + y, nullptr))
                continue;
            // The icon's pixel has red in bits 16 to 23, but a COLORREF keeps red lowest, so the
            // channels are repacked. The top byte is the opacity and goes to BlendPixel
            // separately.
            COLORREF colour = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            surface.BlendPixel(dc->origin.x + X + x, dc->origin.y + Y + y, colour,
                               static_cast<uint8_t>(argb >> 24));
        }
    wce::Shape shape =
        MakeShape(wce::ShapeKind::Icon, RECT{X, Y, X + width, Y + height}, dc->textColour);
    shape.glyph = icon->glyph;
    KeepShape(*dc, shape, nullptr);
    return TRUE;
}

WINAPI_END
