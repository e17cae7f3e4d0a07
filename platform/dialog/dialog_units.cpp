/*
 * dialog_units.cpp - base units of dialog fonts, MapDialogRect and
 * GetDialogBaseUnits.
 */
#include "dialog/dialog_units.h"

#include "crt/utf8.h"

#include <cwchar>

namespace wce::dialog
{
namespace
{

// a * b / c rounded half away from zero, as MulDiv does.
int ScaleRounded(int a, int b, int c)
{
    if (c == 0) {
        return 0;
    }
    long long product = static_cast<long long>(a) * b;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = product < 0 ? -product : product;
    // Widened before the sign change, since negating the smallest int would overflow.
    long long divisor = c < 0 ? -static_cast<long long>(c) : c;
    // Adding half the divisor to the magnitude rounds halves away from zero once the sign is back:
    // 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4 = 11, and -7 gives -11.
    long long quotient = (magnitude + divisor / 2) / divisor;
    return static_cast<int>(negative ? -quotient : quotient);
}

int CeilDiv(long long a, long long b)
{
    if (b <= 0) {
        return 0;
    }
    // Integer division truncates towards zero, which already rounds a negative quotient up.
    return static_cast<int>(a >= 0 ? (a + b - 1) / b : a / b);
}

} // namespace

BaseUnits UnitsOfFont(HFONT font)
{
    // Stays at 1 by 1 if there is no DC or measuring fails, so later divisions by a unit never
    // meet zero.
    BaseUnits units;
    HDC dc = GetDC(nullptr);
    if (!dc) {
        return units;
    }
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    static const char16_t Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    TEXTMETRICW metrics{};
    SIZE extent{};
    if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, Alphabet, 52, &extent)) {
        // The average width of the 52 letters, rounded to nearest: an extent of 338 gives 338 / 26
        // = 13, then (13 + 1) / 2 = 7, for a true average of 6.5.
        int width = static_cast<int>((extent.cx / 26 + 1) / 2);
        if (width > 0) {
            units.x = width;
        }
        if (metrics.tmHeight > 0) {
            units.y = metrics.tmHeight;
        }
    }
    // The font must leave the DC before the release, as a font still selected into a DC should not
    // be deleted.
    if (previous) {
        SelectObject(dc, previous);
    }
    ReleaseDC(nullptr, dc);
    return units;
}

BaseUnits SystemUnits()
{
    return UnitsOfFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

RECT MapUnits(const RECT &units, BaseUnits base)
{
    RECT pixels;
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. With a 6 by 13 base, 50 by 14 units become 75 by 23 pixels.
    pixels.left = ScaleRounded(units.left, base.x, 4);
    pixels.right = ScaleRounded(units.right, base.x, 4);
    pixels.top = ScaleRounded(units.top, base.y, 8);
    pixels.bottom = ScaleRounded(units.bottom, base.y, 8);
    return pixels;
}

RECT MapItem(int x, int y, int cx, int cy, BaseUnits base)
{
    RECT pixels;
    pixels.left = ScaleRounded(x, base.x, 4);
    pixels.top = ScaleRounded(y, base.y, 8);
    // The size is rounded apart from the position, so items of equal size stay equal wherever they
    // stand. With base width 7, x 1 and cx 2 give left 2 and width 4; MapUnits on edges 1 and 3
    // gives 2 and 5, a width of 3.
    pixels.right = pixels.left + ScaleRounded(cx, base.x, 4);
    pixels.bottom = pixels.top + ScaleRounded(cy, base.y, 8);
    return pixels;
}

int PixelsToUnitsX(int pixels, BaseUnits base)
{
    // Rounded up so that mapping back covers the pixels: 10 pixels at base width 7 are 6 units,
    // which map to 11.
    return CeilDiv(static_cast<long long>(pixels) * 4, base.x);
}

int PixelsToUnitsY(int pixels, BaseUnits base)
{
    return CeilDiv(static_cast<long long>(pixels) * 8, base.y);
}

HFONT CreateTemplateFont(const TemplateFont &font)
{
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) {
        ReleaseDC(nullptr, dc);
    }
    if (dpi <= 0) {
        dpi = 96;
    }
    LOGFONTW logfont{};
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. 8 points at 96 dpi give -11.
    logfont.lfHeight = -ScaleRounded(font.pointSize, dpi, 72);
    logfont.lfWeight = font.weight ? font.weight : FW_NORMAL;
    logfont.lfItalic = font.italic;
    logfont.lfCharSet = font.charSet;
    CopyUnits(logfont.lfFaceName, font.face.c_str(), LF_FACESIZE);
    // The caller owns the font; DetachDialog deletes it only if the state has ownsFont set.
    return CreateFontIndirectW(&logfont);
}

} // namespace wce::dialog

WINAPI_BEGIN

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    // The state exists only between AttachDialog and DetachDialog; for other windows the call
    // fails and leaves the rectangle as it was.
    auto *state = wce::dialog::FindDialog(hDlg);
    if (!state || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = wce::dialog::MapUnits(*lpRect, state->units);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void)
{
    auto units = wce::dialog::SystemUnits();
    // Width in the low word, height in the high word: 8 by 16 gives 0x00100008.
    return MAKELONG(units.x, units.y);
}

WINAPI_END
