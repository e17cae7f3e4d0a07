// Text in device pixels: measured and drawn (in black and white, unless the
// device smooths its fonts) with the device's font (font_face.h), each run also kept on the surface
// with the position of every character for character displays.  A font's underline and a weight of
// FW_BOLD or more are kept as attributes of the run.  The font a window's client DC had selected
// when it drew text is remembered for tests (gdi_diag.h).
#include "gdi/context.h"
#include "gdi/font_face.h"
#include "gdi/gdi_diag.h"
#include "gdi/objects.h"

#include "gdi/surface.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace wce::gdi
{

namespace
{

// Holds a copy of each LOGFONTW, so an entry stays readable whatever happens to the font object it
// came from.
std::map<HWND, LOGFONTW> &LastFonts()
{
    static std::map<HWND, LOGFONTW> fonts;
    return fonts;
}

// A font handle that finds no object gives plain text.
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

// Only DrawRun calls this, so measuring text leaves the remembered font as it was.
void NoteFont(const DeviceContext &dc)
{
    if (!dc.window || dc.area != DcArea::Client)
        return;
    if (GdiObject *font = FindObject(dc.font))
        LastFonts()[dc.window] = font->font;
}

// Falls back to the stock system font and then to an empty LOGFONTW, so callers can measure
// without testing for a missing font.
const FontFace &FaceOf(const DeviceContext &dc)
{
    GdiObject *font = FindObject(dc.font);
    if (!font)
        font = FindObject(GetStockObject(SYSTEM_FONT));
    return FontFace::For(font ? font->font : LOGFONTW{});
}

// Tabs and line ends take the glyph and advance of a space. Measuring, wrapping and drawing all go
// through here, so they agree on which character is meant.
char16_t Shown(char16_t ch)
{
    return (ch == u'\t' || ch == u'\r' || ch == u'\n') ? u' ' : ch;
}

int Width(const FontFace &face, std::u16string_view text)
{
    int width = 0;
    for (char16_t ch : text)
        width += face.Advance(Shown(ch));
    return width;
}

// `penX`, `baseline` and `clip` are in the DC's coordinates, and visibility is tested in them; the
// origin is added only when the surface is written. glyph.top counts rows up from the baseline:
// with a baseline of 20 and a top of 9, the first row lands on y 11.
void DrawGlyph(DeviceContext &dc, const Glyph &glyph, int penX, int baseline, const RECT *clip)
{
    Surface &surface = TheSurface();
    for (int gy = 0; gy < glyph.rows; ++gy) {
        int y = baseline - glyph.top + gy;
        for (int gx = 0; gx < glyph.width; ++gx) {
            uint8_t coverage = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
            int x = penX + glyph.left + gx;
            if (coverage && PixelVisible(dc, x, y, clip))
                surface.BlendPixel(dc.origin.x + x, dc.origin.y + y, dc.textColour, coverage);
        }
    }
}

// Whether the background under a run is still to paint (the DC's mode
// says), or was painted already (the opaque rectangle of ExtTextOut).
enum class Backdrop { ByMode, Painted };

// Draws a run of text with its line's top left at (x, y); `underlined`
// marks characters to underline (the mnemonic of DrawText).  Returns the
// pixels it advanced.
int DrawRun(DeviceContext &dc, int x, int y, std::u16string_view text,
            const std::vector<bool> *underlined, const RECT *clip,
            Backdrop backdrop = Backdrop::ByMode)
{
    NoteFont(dc);
    const FontFace &face = FaceOf(dc);
    const FontMetrics &metrics = face.Metrics();
    int width = Width(face, text);
    // The background has to go down before the glyphs are blended and the run is added, since a
    // later fill would paint over both.
    if (backdrop == Backdrop::ByMode && dc.backMode == OPAQUE && width > 0) {
        RECT box{x, y, x + width, y + metrics.height};
        if (clip)
            IntersectRect(&box, &box, clip);
        FillArea(dc, box, dc.backColour);
    }
    uint8_t attributes = FontAttributes(dc);
    TextRun run;
    run.top = dc.origin.y + y;
    run.height = metrics.height;
    run.foreground = dc.textColour;
    run.background = dc.backColour;
    // A backdrop painted by ExtTextOutW counts as opaque even when the DC's mode is transparent,
    // because the background colour is already under the text.
    run.opaque = backdrop == Backdrop::Painted || dc.backMode == OPAQUE;
    run.clip = ScreenClip(dc, clip);
    run.bounds = dc.bounds;
    run.window = dc.top;
    run.hidden = CoveredParts(dc, run.clip);
    // y is the top of the line, so glyphs hang from y plus the ascent: y 10 with an ascent of 11
    // puts the baseline on 21 and the underline on 22.
    int baseline = y + metrics.ascent;
    int pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t ch = Shown(text[i]);
        const Glyph &glyph = face.GlyphOf(ch);
        uint8_t own = attributes;
        if (underlined && i < underlined->size() && (*underlined)[i])
            own |= CellUnderline;
        DrawGlyph(dc, glyph, pen, baseline, clip);
        // The underline spans the whole advance, not just the glyph's own pixels, so neighbouring
        // underlined characters join into one unbroken line.
        if (own & CellUnderline)
            for (int ux = pen; ux < pen + glyph.advance; ++ux)
                if (PixelVisible(dc, ux, baseline + 1, clip))
                    TheSurface().SetPixel(dc.origin.x + ux, dc.origin.y + baseline + 1,
                                          dc.textColour);
        // These four lists grow together: index i in each describes the same character. Positions
        // are stored in screen pixels, and the text holds the character as shown, a space for a
        // tab.
        run.text.push_back(ch);
        run.x.push_back(dc.origin.x + pen);
        run.right.push_back(dc.origin.x + pen + glyph.advance);
        run.attributes.push_back(own);
        pen += glyph.advance;
    }
    TheSurface().AddRun(std::move(run));
    return pen - x;
}

// `underlined` has one flag for each character of `text`; DrawTextW cuts both with the same
// offsets and relies on that.
struct PreparedText {
    std::u16string text;
    std::vector<bool> underlined;
};

// Whether '&' prefixes mark the character after them (DT_NOPREFIX: no).
enum class Prefixes { Underline, Keep };

// Takes out the '&' prefixes: "&x" underlines x, "&&" is one '&'.
PreparedText StripPrefixes(std::u16string_view source, Prefixes prefixes)
{
    PreparedText out;
    // Carries the mark from a '&' to the next character kept. "&File && Exit" becomes "File &
    // Exit" with only the F marked; a single '&' at the very end just disappears.
    bool underlineNext = false;
    for (size_t i = 0; i < source.size(); ++i) {
        char16_t ch = source[i];
        if (prefixes == Prefixes::Underline && ch == u'&') {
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

// A range of offsets into the prepared text, so the same range can cut out the text and its
// underline flags.
struct Line {
    size_t start;
    size_t length;
};

// Splits at CR, LF or CR LF first, then wraps each paragraph if DT_WORDBREAK is set. With
// DT_SINGLELINE everything stays on one line, and line ends in it are drawn as spaces.
std::vector<Line> SplitLines(const FontFace &face, const std::u16string &text, UINT format,
                             int width)
{
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(Line{0, text.size()});
        return lines;
    }
    size_t start = 0;
    // Reaching text.size() is allowed on purpose: empty text yields one empty line, and "a\n"
    // yields "a" followed by an empty line.
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        size_t stop = end == std::u16string::npos ? text.size() : end;
        // Word wrapping inside one paragraph.
        size_t lineStart = start;
        while ((format & DT_WORDBREAK) &&
               Width(face, std::u16string_view(text).substr(lineStart, stop - lineStart)) > width) {
            // `fit` ends at the first character that no longer fits. With 10-pixel characters and
            // a width of 50, "one two" gives fit 5; the search back finds the space at 3, so the
            // lines are "one" and "two".
            size_t fit = lineStart;
            int used = 0;
            while (fit < stop && used + face.Advance(Shown(text[fit])) <= width)
                used += face.Advance(Shown(text[fit++]));
            size_t breakAt = text.rfind(u' ', fit);
            // Without a usable space the word itself is cut. Taking at least one character keeps
            // the loop moving even when the width is less than a single character.
            if (breakAt == std::u16string::npos || breakAt < lineStart || breakAt == lineStart)
                breakAt = std::max(fit, lineStart + 1);
            lines.push_back(Line{lineStart, breakAt - lineStart});
            lineStart = breakAt;
            // Spaces at a break belong to neither line, so the next one starts on a word.
            while (lineStart < stop && text[lineStart] == u' ')
                ++lineStart;
        }
        lines.push_back(Line{lineStart, stop - lineStart});
        if (end == std::u16string::npos)
            break;
        // CR LF counts as one break, so "a\r\n\r\nb" makes three lines, the middle one empty.
        start =
            end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

// Shortens a line to `width` pixels ending in "...".
void AddEllipsis(const FontFace &face, std::u16string &line, std::vector<bool> &underlined,
                 int width)
{
    static const std::u16string dots = u"...";
    if (Width(face, line) <= width)
        return;
    // With 10-pixel characters and a width of 50, the dots take 30 and leave room for two
    // characters: "abcdefg" becomes "ab...". When even the dots do not fit, room is 0 and they
    // stand alone, wider than asked.
    int room = std::max(width - Width(face, dots), 0);
    size_t keep = 0;
    int used = 0;
    while (keep < line.size() && used + face.Advance(Shown(line[keep])) <= room)
        used += face.Advance(Shown(line[keep++]));
    line = line.substr(0, keep) + dots;
    underlined.resize(line.size(), false);
}

} // namespace

// `out` may be null to ask only whether the window has drawn text in its client area; it is left
// untouched when the answer is no.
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
    const FontMetrics &metrics = FaceOf(*dc).Metrics();
    int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
    lptm->tmHeight = metrics.height;
    lptm->tmAscent = metrics.ascent;
    lptm->tmDescent = metrics.descent;
    lptm->tmInternalLeading = metrics.internalLeading;
    lptm->tmAveCharWidth = metrics.averageWidth;
    lptm->tmMaxCharWidth = metrics.maxWidth;
    lptm->tmDigitizedAspectX = dpi;
    lptm->tmDigitizedAspectY = dpi;
    lptm->tmFirstChar = u' ';
    lptm->tmLastChar = 0xFFFF;
    lptm->tmDefaultChar = u'?';
    lptm->tmBreakChar = u' ';
    // These values repeat what the LOGFONTW asked for rather than what the face provides. If the
    // font is not found they keep the zeros set above.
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
    DeviceContext *dc = FindDC(hdc);
    if (!dc || !lpSize || c < 0 || (!lpString && c > 0))
        return FALSE;
    const FontFace &face = FaceOf(*dc);
    // A null string is accepted only with a count of 0, and an empty literal then stands in for
    // it.
    lpSize->cx =
        Width(face, std::u16string_view(lpString ? lpString : u"", static_cast<size_t>(c)));
    lpSize->cy = face.Metrics().height;
    return TRUE;
}

BOOL WINAPI ExtTextOutW(HDC hdc, int X, int Y, UINT fuOptions, const RECT *lprc, LPCWSTR lpString,
                        UINT cbCount, const int *)
{
    DeviceContext *dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    if (lprc && (fuOptions & ETO_OPAQUE))
        FillArea(*dc, *lprc, dc->backColour);
    // Coming after the fill, this lets a call without text simply paint the rectangle and succeed.
    if (!lpString || cbCount == 0)
        return TRUE;
    const RECT *clip = (lprc && (fuOptions & ETO_CLIPPED)) ? lprc : nullptr;
    // Once the rectangle is filled, DrawRun must not paint its own box, which could reach beyond
    // the rectangle when ETO_CLIPPED is not set.
    Backdrop backdrop = (lprc && (fuOptions & ETO_OPAQUE)) ? Backdrop::Painted : Backdrop::ByMode;
    DrawRun(*dc, X, Y, std::u16string_view(lpString, cbCount), nullptr, clip, backdrop);
    return TRUE;
}

int WINAPI DrawTextW(HDC hDC, LPCWSTR lpString, int nCount, LPRECT lpRect, UINT uFormat)
{
    DeviceContext *dc = FindDC(hDC);
    if (!dc || !lpString || !lpRect)
        return 0;
    // A negative count means the string ends at its null character.
    std::u16string_view source = nCount < 0
                                     ? std::u16string_view(lpString)
                                     : std::u16string_view(lpString, static_cast<size_t>(nCount));
    PreparedText prepared =
        StripPrefixes(source, (uFormat & DT_NOPREFIX) ? Prefixes::Keep : Prefixes::Underline);
    int width = lpRect->right - lpRect->left;
    int height = lpRect->bottom - lpRect->top;
    const FontFace &face = FaceOf(*dc);
    int lineHeight = face.Metrics().height;
    std::vector<Line> lines = SplitLines(face, prepared.text, uFormat, std::max(width, 1));
    int textHeight = static_cast<int>(lines.size()) * lineHeight;

    // Only measures: the rectangle's incoming width still decides the wrapping, then its right and
    // bottom edges are moved to fit the widest line and all the lines.
    if (uFormat & DT_CALCRECT) {
        int widest = 0;
        for (const Line &line : lines)
            widest = std::max(
                widest,
                Width(face, std::u16string_view(prepared.text).substr(line.start, line.length)));
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + textHeight;
        return textHeight;
    }

    // Vertical alignment applies to single-line text only. A 16-pixel line centred in a height of
    // 40 starts 12 pixels down.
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
        // Shortening comes before measuring, so centring and right alignment use the width really
        // drawn.
        if (uFormat & DT_END_ELLIPSIS)
            AddEllipsis(face, text, underlined, width);
        int textWidth = Width(face, text);
        int x = lpRect->left;
        if (uFormat & DT_CENTER)
            x = lpRect->left + (width - textWidth) / 2;
        else if (uFormat & DT_RIGHT)
            x = lpRect->right - textWidth;
        DrawRun(*dc, x, top + static_cast<int>(i) * lineHeight, text, &underlined, clip);
    }
    // Returns the distance from the rectangle's top to the text's bottom: 12 + 16 = 28 in the
    // centred example. For text that was not moved this equals its height.
    if (uFormat & (DT_VCENTER | DT_BOTTOM))
        return top - lpRect->top + textHeight;
    return textHeight;
}

WINAPI_END
