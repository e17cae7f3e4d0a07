/*
 * Turns RGB colours into curses pair numbers. Start fixes how many basic colours are searched,
 * NearestColor picks one for each side, and PairFor makes the pair on first use and keeps it in
 * m_pairs. Before Start runs, PairFor returns 0.
 */
#include "terminal/terminal_colors.h"

#include <climits>
#include <curses.h>

namespace wce::terminal
{

namespace
{

// The terminal's basic colours in their usual order, as RGB.
constexpr COLORREF BasicColors[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

int Distance(COLORREF a, COLORREF b)
{
    // Squared distance is enough for comparing; its maximum, 3 * 255 * 255 = 195075, fits an int.
    int dr = GetRValue(a) - GetRValue(b);
    int dg = GetGValue(a) - GetGValue(b);
    int db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

bool IsLightOnDark(COLORREF foreground, COLORREF background)
{
    auto luminance = [](COLORREF c) {
        return 299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c);
    };
    // Equal luminance does not count as light on dark.
    return luminance(foreground) > luminance(background);
}

void ColorPairs::Start()
{
    m_colors = has_colors() ? (COLORS >= 16 ? 16 : 8) : 0;
}

short ColorPairs::NearestColor(COLORREF color) const
{
    short best = 0;
    int bestDistance = INT_MAX;
    for (short i = 0; i < m_colors; ++i) {
        // With 8 colours, white is colour 7: let light grey stand for it.
        COLORREF candidate = (m_colors == 8 && i == 7) ? RGB(255, 255, 255) : BasicColors[i];
        int distance = Distance(color, candidate);
        // On a tie the lower colour number wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

short ColorPairs::PairFor(COLORREF foreground, COLORREF background)
{
    if (m_colors == 0)
        return 0;
    short fg = NearestColor(foreground);
    short bg = NearestColor(background);
    if (fg == bg) // keep the text readable where two colours fall together
        fg = (bg == 0) ? 7 : 0;
    // 0 marks a pair not made yet. When curses has no pairs left it stays 0, and the text gets the
    // terminal's default pair.
    short &pair = m_pairs[fg][bg];
    if (pair == 0 && m_nextPair < COLOR_PAIRS) {
        init_pair(m_nextPair, fg, bg);
        pair = m_nextPair++;
    }
    return pair;
}

} // namespace wce::terminal
