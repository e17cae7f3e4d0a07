/*
 * terminal_colors.h - the screen's RGB colours as terminal colour pairs.
 *
 * Each colour becomes the nearest of the terminal's basic colours (16 when
 * it has them, else 8); pairs are made on first use.  A terminal without
 * colours shows light text on a dark ground (captions, selected rows, the
 * focused button) in reverse video instead.  Does not: use the 256-colour
 * cube, or redefine the terminal's palette.
 */
#ifndef WCE_TERMINAL_TERMINAL_COLORS_H
#define WCE_TERMINAL_TERMINAL_COLORS_H

#include <windows.h>

namespace wce::terminal
{

class ColorPairs
{
  public:
    // After start_color: learns how many colours the terminal has.
    void Start();
    // The pair number for these colours, 0 when the terminal has none.
    short PairFor(COLORREF foreground, COLORREF background);
    bool HasColors() const { return m_colors > 0; }

  private:
    short NearestColor(COLORREF color) const;

    int m_colors = 0;
    short m_pairs[16][16] = {};
    short m_nextPair = 1;
};

// What a terminal without colours shows in reverse video.
bool IsLightOnDark(COLORREF foreground, COLORREF background);

} // namespace wce::terminal

#endif
