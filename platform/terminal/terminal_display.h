/*
 * terminal_display.h - the display of a program started in a terminal.
 *
 * The window system's screen is drawn with ncursesw: the part of it that
 * the visible top-level windows cover, centred in the terminal.  A
 * terminal too small for that part says so instead, and everything is
 * drawn again when it is resized.  Keys and mouse clicks become the
 * layer's input (terminal_keys.h; a click is a press and a release at
 * its cell).  Curses takes the terminal only when there is something to
 * show, so a copy that hands over to a running one never touches it, and
 * the terminal is given back on every way out (terminal_restore.h).
 *
 * Does not: scroll a screen larger than the terminal, show more than the
 * basic colours, or report mouse movement without a button.
 */
#ifndef WCE_TERMINAL_TERMINAL_DISPLAY_H
#define WCE_TERMINAL_TERMINAL_DISPLAY_H

#include "display/display.h"
#include "terminal/terminal_colors.h"

namespace wce::terminal
{

class TerminalDisplay final : public Display
{
  public:
    TerminalDisplay();
    ~TerminalDisplay() override;

    SIZE ScreenSize() const override { return m_screenSize; }
    bool WaitForInput() override;
    void Present(const Screen &screen) override;
    void OnForeground(HWND window) override;
    void Beep() override;

  private:
    void StartCurses();
    void Draw();
    void DrawTooSmall(int needWidth, int needHeight);
    void DrawCell(int row, int column, const Cell &cell);
    RECT VisibleArea() const;
    bool ReadInput();
    bool FeedMouse();

    SIZE m_screenSize;
    const Screen *m_screen = nullptr;
    bool m_started = false;
    ColorPairs m_colors;
    // Where screen cell (0, 0) stands in the terminal, as last drawn.
    POINT m_origin{0, 0};
    bool m_showing = false; // false while the terminal is too small
};

void RegisterTerminalDisplay();

} // namespace wce::terminal

#endif
