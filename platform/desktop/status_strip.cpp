/*
 * Paints two lines of text into a pixel buffer that the window's drawing code reads back one pixel
 * at a time. The constructor fixes the height from the font's metrics, so a window can be sized
 * before there is text. Show rebuilds the whole buffer when text or width changes, and DrawLine
 * blends glyphs over the background laid down there.
 */
#include "desktop/status_strip.h"

#include "gdi/font_face.h"

#include <windows.h>

#include <algorithm>

namespace wce::desktop
{

namespace
{

constexpr int Margin = 4; // device pixels left of the text and above and below it
constexpr int Gap = 1;    // between the two lines

// The dialog font (Tahoma, 8 points) at `dpi`.
const gdi::FontFace &DialogFont(int dpi)
{
    LOGFONTW font{};
    // Points to pixels, 72 points to the inch: at 96 dpi 8 points give 11. Negative, the height
    // means the characters' own, without internal leading.
    font.lfHeight = -MulDiv(8, dpi, 72);
    font.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return gdi::FontFace::For(font);
}

// A system colour as a pixel of the screen (0x00RRGGBB).
uint32_t PixelOf(int index)
{
    COLORREF colour = GetSysColor(index);
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

uint32_t Blend(uint32_t paper, uint32_t ink, unsigned coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned p = (paper >> shift) & 0xFF, i = (ink >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value; coverage 0 gives exactly the paper and 255
        // exactly the ink.
        out |= uint32_t((p * (255 - coverage) + i * coverage + 127) / 255) << shift;
    }
    return out;
}

} // namespace

StatusStrip::StatusStrip(int dpi) : m_dpi(dpi)
{
    const gdi::FontMetrics &metrics = DialogFont(dpi).Metrics();
    m_lineHeight = metrics.height;
    m_ascent = metrics.ascent;
    // The leading 1 is the shadow row that Show paints at the top.
    m_height = 1 + Margin + m_lineHeight + Gap + m_lineHeight + Margin;
}

bool StatusStrip::Show(const std::u16string &text, int width)
{
    if (text == m_text && width == m_width)
        return false;
    m_text = text;
    m_width = std::max(width, 0);
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, PixelOf(COLOR_BTNFACE));
    std::fill_n(m_pixels.begin(), m_width, PixelOf(COLOR_BTNSHADOW));
    std::u16string_view rest = m_text;
    size_t bar = rest.find(u" | ");
    int first = 1 + Margin + m_ascent;
    // Without a bar, `bar` is npos and substr takes the whole text as the first line.
    DrawLine(rest.substr(0, bar), first);
    if (bar != std::u16string_view::npos)
        DrawLine(rest.substr(bar + 3), first + m_lineHeight + Gap);
    return true;
}

void StatusStrip::DrawLine(std::u16string_view line, int baseline)
{
    const gdi::FontFace &font = DialogFont(m_dpi);
    uint32_t ink = PixelOf(COLOR_BTNTEXT);
    int pen = Margin;
    for (char16_t ch : line) {
        const gdi::Glyph &glyph = font.GlyphOf(ch);
        for (int row = 0; row < glyph.rows; ++row) {
            // glyph.top counts up from the baseline: with baseline 16 and top 8, row 0 lands on y
            // 8.
            int y = baseline - glyph.top + row;
            if (y < 0 || y >= m_height)
                continue;
            for (int column = 0; column < glyph.width; ++column) {
                int x = pen + glyph.left + column;
                unsigned coverage = glyph.coverage[static_cast<size_t>(row) * glyph.width + column];
                if (x < 0 || x >= m_width || coverage == 0)
                    continue;
                uint32_t &pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
                pixel = Blend(pixel, ink, coverage);
            }
        }
        pen += glyph.advance;
        if (pen >= m_width)
            break;
    }
}

uint32_t StatusStrip::Pixel(int x, int y) const
{
    // Before the first Show the width is 0, so every position gives the face colour.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return PixelOf(COLOR_BTNFACE);
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

} // namespace wce::desktop
