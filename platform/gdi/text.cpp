// Text: every font is one cell high and one cell per character wide (two
// for East Asian wide characters).  A font's underline and a weight of
// FW_BOLD or more become cell attributes.  The font a window's client DC
// had selected when it drew text is remembered for tests (gdi_diag.h).
#include "gdi/context.h"
#include "gdi/gdi_diag.h"
#include "gdi/objects.h"

#include "crt/utf8.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace wce::gdi
{

namespace
{

std::map<HWND, LOGFONTW> &LastFonts()
{
    static std::map<HWND, LOGFONTW> fonts;
    return fonts;
}

uint8_t FontAttributes(const DeviceContext &dc)
{
    GdiObject *font = FindObject(dc.font);
    if (!font)
        return CellPlain;
    uint8_t attributes = CellPlain;
    if (font->font.lfUnderline)
        attributes |= CellUnderline;
    if (font->font.lfWeight >= FW_BOLD)
        attributes |= CellBold;
    return attributes;
}

void NoteFont(const DeviceContext &dc)
{
    if (!dc.window || dc.area != DcArea::Client)
        return;
    if (GdiObject *font = FindObject(dc.font))
        LastFonts()[dc.window] = font->font;
}

// The columns unit `i` of `text` takes: a surrogate pair is one character,
// counted at its first unit; a lone half shows as U+FFFD.
int UnitWidth(std::u16string_view text, size_t i)
{
    if (i > 0 && text[i] >= 0xDC00 && text[i] < 0xE000 && text[i - 1] >= 0xD800 &&
        text[i - 1] < 0xDC00)
        return 0;
    size_t units;
    return CellWidth(CharacterAt(text, i, units));
}

int Width(std::u16string_view text)
{
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i)
        width += UnitWidth(text, i);
    return width;
}

// Draws a run of text from (x, y); `underlined` marks characters to
// underline (the mnemonic of DrawText).  Returns the columns used.
int DrawRun(DeviceContext &dc, int x, int y, std::u16string_view text,
            const std::vector<bool> *underlined, const RECT *clip)
{
    NoteFont(dc);
    uint8_t attributes = FontAttributes(dc);
    int column = x;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t units;
        char32_t ch = CharacterAt(text, i, units);
        if (ch == U'\t' || ch == U'\r' || ch == U'\n')
            ch = U' ';
        uint8_t cell = attributes;
        if (underlined && i < underlined->size() && (*underlined)[i])
            cell |= CellUnderline;
        int width = CellWidth(ch);
        i += units - 1;
        if (width == 0)
            continue;
        PutCell(dc, column, y, ch, cell, clip);
        column += width;
    }
    return column - x;
}

struct PreparedText {
    std::u16string text;
    std::vector<bool> underlined;
};

// Takes out the '&' prefixes: "&x" underlines x, "&&" is one '&'.
PreparedText StripPrefixes(std::u16string_view source, bool keepPrefixes)
{
    PreparedText out;
    bool underlineNext = false;
    for (size_t i = 0; i < source.size(); ++i) {
        char16_t ch = source[i];
        if (!keepPrefixes && ch == u'&') {
            if (i + 1 < source.size() && source[i + 1] == u'&') {
                out.text.push_back(u'&');
                out.underlined.push_back(underlineNext);
                underlineNext = false;
                ++i;
                continue;
            }
            underlineNext = true;
            continue;
        }
        out.text.push_back(ch);
        out.underlined.push_back(underlineNext);
        underlineNext = false;
    }
    return out;
}

struct Line {
    size_t start;
    size_t length;
};

std::vector<Line> SplitLines(const std::u16string &text, UINT format, int width)
{
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(Line{0, text.size()});
        return lines;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        size_t stop = end == std::u16string::npos ? text.size() : end;
        // Word wrapping inside one paragraph.
        size_t lineStart = start;
        while ((format & DT_WORDBREAK) &&
               Width(std::u16string_view(text).substr(lineStart, stop - lineStart)) > width) {
            size_t fit = lineStart;
            int used = 0;
            while (fit < stop && used + UnitWidth(text, fit) <= width)
                used += UnitWidth(text, fit++);
            size_t breakAt = text.rfind(u' ', fit);
            if (breakAt == std::u16string::npos || breakAt < lineStart || breakAt == lineStart)
                breakAt = std::max(fit, lineStart + 1);
            lines.push_back(Line{lineStart, breakAt - lineStart});
            lineStart = breakAt;
            while (lineStart < stop && text[lineStart] == u' ')
                ++lineStart;
        }
        lines.push_back(Line{lineStart, stop - lineStart});
        if (end == std::u16string::npos)
            break;
        start =
            end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

// Shortens a line to `width` columns ending in "...".
void AddEllipsis(std::u16string &line, std::vector<bool> &underlined, int width)
{
    static const std::u16string dots = u"...";
    if (Width(line) <= width)
        return;
    int room = std::max(width - 3, 0);
    size_t keep = 0;
    int used = 0;
    while (keep < line.size() && used + UnitWidth(line, keep) <= room)
        used += UnitWidth(line, keep++);
    line = line.substr(0, keep) + dots.substr(0, static_cast<size_t>(std::min(width, 3)));
    underlined.resize(line.size(), false);
}

} // namespace

bool LastTextFont(HWND window, LOGFONTW *out)
{
    auto found = LastFonts().find(window);
    if (found == LastFonts().end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

} // namespace wce::gdi

using namespace wce::gdi;

WINAPI_BEGIN

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc || !lptm)
        return FALSE;
    *lptm = TEXTMETRICW{};
    lptm->tmHeight = 1;
    lptm->tmAscent = 1;
    lptm->tmAveCharWidth = 1;
    lptm->tmMaxCharWidth = 2;
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = u' ';
    lptm->tmLastChar = 0xFFFF;
    lptm->tmDefaultChar = u'?';
    lptm->tmBreakChar = u' ';
    if (GdiObject *font = FindObject(dc->font)) {
        lptm->tmWeight = font->font.lfWeight;
        lptm->tmItalic = font->font.lfItalic;
        lptm->tmUnderlined = font->font.lfUnderline;
        lptm->tmStruckOut = font->font.lfStrikeOut;
        lptm->tmPitchAndFamily = font->font.lfPitchAndFamily;
        lptm->tmCharSet = font->font.lfCharSet;
    }
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize)
{
    if (!FindDC(hdc) || !lpSize || c < 0 || (!lpString && c > 0))
        return FALSE;
    lpSize->cx = Width(std::u16string_view(lpString ? lpString : u"", static_cast<size_t>(c)));
    lpSize->cy = 1;
    return TRUE;
}

BOOL WINAPI ExtTextOutW(HDC hdc, int X, int Y, UINT fuOptions, const RECT *lprc, LPCWSTR lpString,
                        UINT cbCount, const int *)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    if (lprc && (fuOptions & ETO_OPAQUE))
        FillCells(*dc, *lprc, dc->backColour);
    if (!lpString || cbCount == 0)
        return TRUE;
    const RECT *clip = (lprc && (fuOptions & ETO_CLIPPED)) ? lprc : nullptr;
    DrawRun(*dc, X, Y, std::u16string_view(lpString, cbCount), nullptr, clip);
    return TRUE;
}

int WINAPI DrawTextW(HDC hDC, LPCWSTR lpString, int nCount, LPRECT lpRect, UINT uFormat)
{
    DeviceContext *dc = FindDC(hDC);
    if (!dc || !lpString || !lpRect)
        return 0;
    std::u16string_view source = nCount < 0
                                     ? std::u16string_view(lpString)
                                     : std::u16string_view(lpString, static_cast<size_t>(nCount));
    PreparedText prepared = StripPrefixes(source, (uFormat & DT_NOPREFIX) != 0);
    int width = lpRect->right - lpRect->left;
    int height = lpRect->bottom - lpRect->top;
    std::vector<Line> lines = SplitLines(prepared.text, uFormat, std::max(width, 1));
    int textHeight = static_cast<int>(lines.size());

    if (uFormat & DT_CALCRECT) {
        int widest = 0;
        for (const Line &line : lines)
            widest = std::max(
                widest, Width(std::u16string_view(prepared.text).substr(line.start, line.length)));
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + textHeight;
        return textHeight;
    }

    int top = lpRect->top;
    if ((uFormat & DT_SINGLELINE) && (uFormat & DT_VCENTER))
        top = lpRect->top + (height - textHeight) / 2;
    else if ((uFormat & DT_SINGLELINE) && (uFormat & DT_BOTTOM))
        top = lpRect->bottom - textHeight;
    const RECT *clip = (uFormat & DT_NOCLIP) ? nullptr : lpRect;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u16string text = prepared.text.substr(lines[i].start, lines[i].length);
        std::vector<bool> underlined(
            prepared.underlined.begin() + static_cast<long>(lines[i].start),
            prepared.underlined.begin() + static_cast<long>(lines[i].start + lines[i].length));
        if (uFormat & DT_END_ELLIPSIS)
            AddEllipsis(text, underlined, width);
        int textWidth = Width(text);
        int x = lpRect->left;
        if (uFormat & DT_CENTER)
            x = lpRect->left + (width - textWidth) / 2;
        else if (uFormat & DT_RIGHT)
            x = lpRect->right - textWidth;
        DrawRun(*dc, x, top + static_cast<int>(i), text, &underlined, clip);
    }
    if (uFormat & (DT_VCENTER | DT_BOTTOM))
        return top - lpRect->top + textHeight;
    return textHeight;
}

WINAPI_END
