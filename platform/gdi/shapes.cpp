// Shapes on a cell grid: filled rectangles, outlines of box-drawing
// characters, the focus rectangle (reverse video, toggled like Windows'
// XOR), edges, check boxes and push buttons, icons.
#include "gdi/context.h"
#include "gdi/objects.h"

#include "gdi/screen.h"
#include "resource/icon.h"

#include <algorithm>

namespace
{

using namespace wce::gdi;

constexpr char16_t Horizontal = u'\x2500';
constexpr char16_t Vertical = u'\x2502';
constexpr char16_t TopLeft = u'\x250C';
constexpr char16_t TopRight = u'\x2510';
constexpr char16_t BottomLeft = u'\x2514';
constexpr char16_t BottomRight = u'\x2518';

void Text(DeviceContext &dc, int x, int y, std::u16string_view text)
{
    for (char16_t ch : text)
        PutCell(dc, x++, y, ch, 0, nullptr);
}

// An outline on the sides named by BF_* flags.
void Outline(DeviceContext &dc, const RECT &r, UINT sides)
{
    int right = r.right - 1;
    int bottom = r.bottom - 1;
    if (right < r.left || bottom < r.top)
        return;
    for (int x = r.left; x <= right; ++x) {
        if (sides & BF_TOP)
            PutCell(dc, x, r.top, Horizontal, 0, nullptr);
        if (sides & BF_BOTTOM)
            PutCell(dc, x, bottom, Horizontal, 0, nullptr);
    }
    for (int y = r.top; y <= bottom; ++y) {
        if (sides & BF_LEFT)
            PutCell(dc, r.left, y, Vertical, 0, nullptr);
        if (sides & BF_RIGHT)
            PutCell(dc, right, y, Vertical, 0, nullptr);
    }
    if ((sides & (BF_TOP | BF_LEFT)) == (BF_TOP | BF_LEFT))
        PutCell(dc, r.left, r.top, TopLeft, 0, nullptr);
    if ((sides & (BF_TOP | BF_RIGHT)) == (BF_TOP | BF_RIGHT))
        PutCell(dc, right, r.top, TopRight, 0, nullptr);
    if ((sides & (BF_BOTTOM | BF_LEFT)) == (BF_BOTTOM | BF_LEFT))
        PutCell(dc, r.left, bottom, BottomLeft, 0, nullptr);
    if ((sides & (BF_BOTTOM | BF_RIGHT)) == (BF_BOTTOM | BF_RIGHT))
        PutCell(dc, right, bottom, BottomRight, 0, nullptr);
}

void ToggleReverse(DeviceContext &dc, const RECT &r)
{
    wce::Screen &screen = wce::TheScreen();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (CellVisible(dc, x, y, nullptr)) {
                int sx = dc.origin.x + x;
                int sy = dc.origin.y + y;
                screen.SetAttributes(sx, sy, screen.At(sx, sy).attributes ^ wce::CellReverse);
            }
}

int Luminance(COLORREF c)
{
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

// The mean colour of the icon's pixels under one cell, or false when most
// of them are transparent.
bool CellColour(const wce::resource::Icon &icon, int column, int row, int columns, int rows,
                COLORREF *out)
{
    int x0 = column * icon.width / columns;
    int x1 = std::max(x0 + 1, (column + 1) * icon.width / columns);
    int y0 = row * icon.height / rows;
    int y1 = std::max(y0 + 1, (row + 1) * icon.height / rows);
    long r = 0, g = 0, b = 0, opaque = 0, all = 0;
    for (int y = y0; y < y1 && y < icon.height; ++y) {
        for (int x = x0; x < x1 && x < icon.width; ++x) {
            uint32_t argb = icon.Pixel(x, y);
            ++all;
            if ((argb >> 24) < 0x80)
                continue;
            ++opaque;
            r += (argb >> 16) & 0xFF;
            g += (argb >> 8) & 0xFF;
            b += argb & 0xFF;
        }
    }
    if (opaque == 0 || opaque * 2 < all)
        return false;
    *out = RGB(r / opaque, g / opaque, b / opaque);
    return true;
}

struct SavedColours {
    DeviceContext &dc;
    COLORREF text;
    COLORREF back;
    int mode;
    explicit SavedColours(DeviceContext &d)
        : dc(d), text(d.textColour), back(d.backColour), mode(d.backMode)
    {
    }
    ~SavedColours()
    {
        dc.textColour = text;
        dc.backColour = back;
        dc.backMode = mode;
    }
};

} // namespace

WINAPI_BEGIN

int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    DeviceContext *dc = FindDC(hDC);
    COLORREF colour;
    if (!dc || !lprc)
        return 0;
    if (!BrushColour(hbr, &colour))
        return 1;
    FillCells(*dc, *lprc, colour);
    return 1;
}

BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    RECT r{nLeftRect, nTopRect, nRightRect, nBottomRect};
    COLORREF fill;
    if (BrushColour(dc->brush, &fill))
        FillCells(*dc, r, fill);
    GdiObject *pen = FindObject(dc->pen);
    if (!pen || pen->pen.lopnStyle == PS_NULL)
        return TRUE;
    SavedColours saved(*dc);
    dc->textColour = pen->pen.lopnColor;
    dc->backMode = TRANSPARENT;
    Outline(*dc, r, BF_RECT);
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc)
{
    DeviceContext *dc = FindDC(hDC);
    if (!dc || !lprc)
        return FALSE;
    ToggleReverse(*dc, *lprc);
    return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT, UINT grfFlags)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || !qrc)
        return FALSE;
    SavedColours saved(*dc);
    dc->textColour = GetSysColor(COLOR_BTNSHADOW);
    dc->backMode = TRANSPARENT;
    Outline(*dc, *qrc, grfFlags & BF_RECT);
    return TRUE;
}

// DFCS_BUTTONCHECK: "[ ]" or "[x]" in the first three cells of the middle
// row.  DFCS_BUTTONPUSH: the face with a bracket (one row) or a box at its
// edges, in reverse video while pushed.
BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || !lprc || uType != DFC_BUTTON)
        return FALSE;
    SavedColours saved(*dc);
    dc->textColour = GetSysColor((uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    int height = lprc->bottom - lprc->top;
    int width = lprc->right - lprc->left;
    if ((uState & 0x1F) == DFCS_BUTTONCHECK) {
        int y = lprc->top + std::max(height - 1, 0) / 2;
        Text(*dc, lprc->left, y, (uState & DFCS_CHECKED) ? u"[x]" : u"[ ]");
        return TRUE;
    }
    if ((uState & 0x1F) == DFCS_BUTTONPUSH) {
        dc->backColour = GetSysColor(COLOR_BTNFACE);
        dc->backMode = OPAQUE;
        FillCells(*dc, *lprc, dc->backColour);
        if (height >= 3) {
            Outline(*dc, *lprc, BF_RECT);
        } else if (width >= 2) {
            for (int y = lprc->top; y < lprc->bottom; ++y) {
                PutCell(*dc, lprc->left, y, u'[', 0, nullptr);
                PutCell(*dc, lprc->right - 1, y, u']', 0, nullptr);
            }
        }
        if (uState & DFCS_PUSHED)
            ToggleReverse(*dc, *lprc);
        return TRUE;
    }
    return FALSE;
}

// An icon becomes SM_CXICON by SM_CYICON cells: each cell takes the mean
// colour of the pixels it covers (a cell mostly transparent is left as it
// is), and the icon's glyph stands in the second cell of the top row.
BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    DeviceContext *dc = FindDC(hDC);
    const wce::resource::Icon *icon = wce::resource::IconFromHandle(hIcon);
    if (!dc || !icon || icon->width <= 0 || icon->height <= 0)
        return FALSE;
    int columns = GetSystemMetrics(SM_CXICON);
    int rows = GetSystemMetrics(SM_CYICON);
    SavedColours saved(*dc);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            bool glyphCell = row == 0 && column == std::min(1, columns - 1);
            COLORREF colour;
            if (CellColour(*icon, column, row, columns, rows, &colour)) {
                dc->backMode = OPAQUE;
                dc->backColour = colour;
                dc->textColour = Luminance(colour) > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
            } else if (glyphCell) {
                dc->backMode = TRANSPARENT;
                dc->textColour = saved.text;
            } else {
                continue;
            }
            PutCell(*dc, X + column, Y + row, glyphCell ? icon->glyph : u' ', wce::CellBold,
                    nullptr);
        }
    }
    return TRUE;
}

WINAPI_END
