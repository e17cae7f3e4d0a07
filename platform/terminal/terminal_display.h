/*
 * terminal_display.h - the display of a program started in a terminal.
 *
 * The window system's screen is drawn with ncursesw in cells: the part of
 * it that the visible top-level windows cover, centred in the terminal.
 *
 * A cell stands for a block of device pixels as wide as the dialog font's
 * average lower-case letter and as high as its line (DialogCellBlock, cells.h), so
 * a dialog takes the same cells at any resolution of the device.  The
 * surface becomes cells by the rules written at RenderCells (cells.cpp):
 * text starts in the cell of its pixel position and takes a cell a
 * character; a run never overwrites the next control, and a text that
 * fits its pixel rectangle but not the cells left to it shows what fits
 * with an ellipsis in its last cell; frames, buttons, check boxes and the
 * scroll bar are box characters on the cells their edges lie in; each
 * top-level window owns the cells it covers, frame included, over the
 * windows below it; a list's rows take one row of cells after another.  A
 * click on a cell is a click on the pixel the cell stands for (its centre,
 * moved into its window, or the middle of its list row).  A
 * terminal too small for that part says so instead (and takes no keys
 * or clicks meanwhile), and everything is drawn again when it is resized.
 * Keys, mouse clicks, drags and the wheel become the layer's input
 * (terminal_keys.h; a click is a press and a release at its cell), fed one
 * step per wait so each goes where the focus is by then.  Below the
 * dialog, when the terminal has a line to spare, a status line tells the
 * host list's focused row and row count and the keys that matter
 * (window/status_line.h, the desktop window's text too).  Every
 * text goes to the terminal through VisibleText (terminal_text.h).  Curses takes the terminal only
 * when there is something to show, so a copy that hands over to a running one never touches it, and
 * the terminal is given back on every way out (terminal_restore.h).
 *
 * Does not: scroll a screen larger than the terminal, show more than the
 * basic colours, or report mouse movement without a button.
 *
 * A copy that hands over to a running one says so in one line on stderr.
 */
#ifndef WCE_TERMINAL_TERMINAL_DISPLAY_H
#define WCE_TERMINAL_TERMINAL_DISPLAY_H

#include "gdi/cells.h"
#include "window/display.h"
#include "terminal/terminal_colors.h"
#include "terminal/terminal_keys.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wce::terminal
{

class TerminalDisplay final : public Display
{
  public:
    TerminalDisplay();
    ~TerminalDisplay() override;

    SIZE ScreenSize() const override { return m_screenSize; }
    bool WaitForInput() override;
    void Present(const Surface &surface) override;
    void OnForeground(HWND window) override;
    void OnOtherCopyForeground(HWND window) override;
    void Beep() override;

  private:
    enum class Redraw { IfChanged, Always };

    // What the terminal shows, to skip drawing the same again.
    struct Drawn {
        uint64_t screenVersion;
        RECT area;
        bool caretVisible;
        POINT caret;
        int columns;
        int lines;
        std::wstring status;

        bool operator==(const Drawn &other) const
        {
            return screenVersion == other.screenVersion && EqualRect(&area, &other.area) &&
                   caretVisible == other.caretVisible && caret.x == other.caret.x &&
                   caret.y == other.caret.y && columns == other.columns && lines == other.lines &&
                   status == other.status;
        }
    };

    // Curses takes the terminal on first use; false when it cannot.
    bool StartCurses();
    void Draw(Redraw when);
    void DrawTooSmall(int needWidth, int needHeight);
    void DrawCell(int row, int column, const Cell &cell);
    void DrawText(int row, int column, std::wstring_view text);
    void DrawStatusLine(int row, const std::wstring &status);
    void Render();
    RECT VisibleArea() const;
    void ReadInput();
    void ReadAfterEscape();
    void ReadMouse();

    SIZE m_screenSize; // pixels
    CellBlock m_block;
    const Surface *m_surface = nullptr;
    uint64_t m_renderedVersion = ~uint64_t{0};
    std::vector<CellWindow> m_renderedStack;
    CellGrid m_cells{1, 1};
    enum class Curses { NotStarted, Running };
    Curses m_curses = Curses::NotStarted;
    ColorPairs m_colors;
    // Where cell (0, 0) of the screen stands in the terminal, as last drawn.
    POINT m_origin{0, 0};
    bool m_showing = false;         // false while the terminal is too small
    bool m_ringWhenStarted = false; // another copy came before curses started
    bool m_dragging = false;        // the first button is down: moves are drags
    std::optional<Drawn> m_drawn;
    // Input read from the terminal and not yet fed, one step per wait.
    InputSteps m_pending;
};

std::unique_ptr<Display> MakeTerminalDisplay();

} // namespace wce::terminal

#endif
