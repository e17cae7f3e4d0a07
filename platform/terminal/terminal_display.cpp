#include "terminal/terminal_display.h"

#include "terminal/terminal_restore.h"
#include "terminal/terminal_text.h"
#include "crt/utf8.h"
#include "device/trace.h"
#include "window/directory.h"
#include "window/status_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace wce::terminal
{

namespace
{

// The screen the windows are laid out on: at least the classic 80 by 25,
// so dialogs keep their places when the terminal is resized.
constexpr int MinScreenWidth = 80;
constexpr int MinScreenHeight = 25;

// How long a terminal may take between the bytes of one escape sequence.
constexpr int EscapeDelayMs = 25;

SIZE TerminalSize()
{
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return SIZE{ws.ws_col, ws.ws_row};
    return SIZE{MinScreenWidth, MinScreenHeight};
}

BOOL CALLBACK AddVisibleWindow(HWND hwnd, LPARAM lParam)
{
    RECT *area = reinterpret_cast<RECT *>(lParam);
    RECT rc;
    if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rc) || IsRectEmpty(&rc))
        return TRUE;
    if (IsRectEmpty(area))
        *area = rc;
    else
        UnionRect(area, area, &rc);
    return TRUE;
}

BOOL CALLBACK AddToStack(HWND hwnd, LPARAM lParam)
{
    auto *stack = reinterpret_cast<std::vector<CellWindow> *>(lParam);
    RECT rc;
    RECT client;
    if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rc) || IsRectEmpty(&rc) ||
        !GetClientRect(hwnd, &client))
        return TRUE;
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
    stack->push_back(CellWindow{hwnd, rc, client});
    return TRUE;
}

// The visible top-level windows, the topmost first.
std::vector<CellWindow> WindowStack()
{
    std::vector<CellWindow> stack;
    EnumWindows(AddToStack, reinterpret_cast<LPARAM>(&stack));
    return stack;
}

bool SameStack(const std::vector<CellWindow> &a, const std::vector<CellWindow> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CellWindow &x, const CellWindow &y) {
                          return x.window == y.window && EqualRect(&x.rect, &y.rect) &&
                                 EqualRect(&x.client, &y.client);
                      });
}

attr_t AttributesOf(const Cell &cell)
{
    attr_t attributes = A_NORMAL;
    if (cell.attributes & CellUnderline)
        attributes |= A_UNDERLINE;
    if (cell.attributes & CellBold)
        attributes |= A_BOLD;
    if (cell.attributes & CellReverse)
        attributes |= A_REVERSE;
    return attributes;
}

bool IsFinalByteOfSequence(wint_t ch)
{
    return ch >= 0x40 && ch <= 0x7E;
}

// The status line (window/status_line.h) as the terminal's characters.
std::wstring StatusText()
{
    std::u16string text = window::StatusLineText();
    std::wstring wide;
    for (size_t i = 0, units = 0; i < text.size(); i += units)
        wide.push_back(static_cast<wchar_t>(CharacterAt(text, i, units)));
    return wide;
}

} // namespace

TerminalDisplay::TerminalDisplay() : m_block(DialogCellBlock())
{
    SIZE terminal = TerminalSize();
    m_screenSize = SIZE{std::max<LONG>(terminal.cx, MinScreenWidth) * m_block.width,
                        std::max<LONG>(terminal.cy, MinScreenHeight) * m_block.height};
}

TerminalDisplay::~TerminalDisplay()
{
    RestoreTerminal();
}

bool TerminalDisplay::StartCurses()
{
    if (m_curses != Curses::NotStarted)
        return m_curses == Curses::Running;
    set_escdelay(EscapeDelayMs);
    // Unlike initscr, newterm lets a terminal curses cannot drive end the
    // program the layer's way (no input will ever come) instead of exit(1).
    if (!newterm(nullptr, stdout, stdin)) {
        // No input can come, and this is why: said here, once, instead of
        // the message loop's own word on a display that gives no input.
        const char *type = std::getenv("TERM");
        std::fprintf(stderr,
                     "%s: curses cannot drive a terminal of type \"%s\": set TERM to your "
                     "terminal's type (xterm-256color, say) (exit code 3)\n",
                     program_invocation_short_name, type ? type : "");
        std::fflush(nullptr);
        std::exit(3);
    }
    m_curses = Curses::Running;
    WCE_TRACE(Terminal, "curses started: %d by %d, TERM %s", COLS, LINES,
              std::getenv("TERM") ? std::getenv("TERM") : "(unset)");
    GuardTerminal();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED |
                  REPORT_MOUSE_POSITION,
              nullptr);
    mouseinterval(0);
    if (has_colors()) {
        start_color();
        m_colors.Start();
    }
    return true;
}

void TerminalDisplay::Present(const Surface &surface)
{
    m_surface = &surface;
    if (!StartCurses())
        return;
    Draw(Redraw::IfChanged);
    if (m_ringWhenStarted) {
        m_ringWhenStarted = false;
        beep();
        flash();
    }
}

// Each window owns the cells it covers (RenderCells), so the cells are
// made again when the windows' stack changes too.
void TerminalDisplay::Render()
{
    std::vector<CellWindow> stack = WindowStack();
    if (m_surface->Version() == m_renderedVersion && SameStack(stack, m_renderedStack))
        return;
    m_cells = RenderCells(*m_surface, m_block, stack);
    m_renderedVersion = m_surface->Version();
    m_renderedStack = std::move(stack);
}

// In cells.
RECT TerminalDisplay::VisibleArea() const
{
    RECT area{0, 0, 0, 0};
    EnumWindows(AddVisibleWindow, reinterpret_cast<LPARAM>(&area));
    if (IsRectEmpty(&area))
        return area;
    POINT topLeft = CellOfPixel(POINT{area.left, area.top}, m_block);
    POINT bottomRight = CellOfPixel(POINT{area.right - 1, area.bottom - 1}, m_block);
    RECT cells{topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1};
    RECT all{0, 0, m_cells.Width(), m_cells.Height()};
    RECT visible;
    if (!IntersectRect(&visible, &cells, &all))
        return RECT{0, 0, 0, 0};
    return visible;
}

void TerminalDisplay::DrawText(int row, int column, std::wstring_view text)
{
    std::wstring visible = VisibleText(text);
    mvaddnwstr(row, column, visible.c_str(), std::max(0, COLS - column));
}

void TerminalDisplay::DrawTooSmall(int needWidth, int needHeight)
{
    erase();
    DrawText(0, 0,
             L"Terminal too small: need " + std::to_wstring(needWidth) + L"x" +
                 std::to_wstring(needHeight));
    DrawText(1, 0,
             L"(now " + std::to_wstring(COLS) + L"x" + std::to_wstring(LINES) +
                 L"; enlarge it to go on)");
    curs_set(0);
    refresh();
}

void TerminalDisplay::DrawStatusLine(int row, const std::wstring &status)
{
    attron(A_REVERSE);
    mvhline(row, 0, ' ', COLS);
    DrawText(row, 1, status);
    attroff(A_REVERSE);
}

void TerminalDisplay::DrawCell(int row, int column, const Cell &cell)
{
    wchar_t text[2] = {VisibleCharacter(cell.ch ? cell.ch : L' '), 0};
    attr_t attributes = AttributesOf(cell);
    if (!m_colors.HasColors() && IsLightOnDark(cell.foreground, cell.background))
        attributes ^= A_REVERSE;
    cchar_t cc;
    setcchar(&cc, text, attributes, m_colors.PairFor(cell.foreground, cell.background), nullptr);
    mvadd_wch(row, column, &cc);
}

void TerminalDisplay::Draw(Redraw when)
{
    if (!m_surface)
        return;
    Render();
    RECT area = VisibleArea();
    const CellCaret &caret = m_cells.GetCaret();
    Drawn drawn{m_surface->Version(), area, caret.visible, caret.position, COLS, LINES,
                StatusText()};
    if (when == Redraw::IfChanged && m_drawn && *m_drawn == drawn)
        return;
    m_drawn = drawn;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    m_showing = width <= COLS && height <= LINES;
    if (!m_showing) {
        DrawTooSmall(width, height);
        return;
    }
    erase();
    // The status line takes the terminal's last line when the dialog leaves it free.
    bool status = height < LINES;
    int room = status ? LINES - 1 : LINES;
    m_origin = POINT{(COLS - width) / 2 - area.left, (room - height) / 2 - area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Cell &cell = m_cells.At(x, y);
            if (!cell.continuation)
                DrawCell(y + m_origin.y, x + m_origin.x, cell);
        }
    }
    if (status)
        DrawStatusLine(LINES - 1, drawn.status);
    POINT at = caret.position;
    if (caret.visible && at.x >= area.left && at.x < area.right && at.y >= area.top &&
        at.y < area.bottom) {
        move(at.y + m_origin.y, at.x + m_origin.x);
        curs_set(1);
    } else {
        curs_set(0);
    }
    refresh();
}

// Curses reports every mouse report that one read brought in (a press and
// its release, when the terminal sent them close together) with a single
// KEY_MOUSE, and getmouse hands the queued events out newest first: all of
// them are taken, and fed oldest first, or the press of a click is lost.
void TerminalDisplay::ReadMouse()
{
    std::vector<MEVENT> newestFirst;
    MEVENT event;
    while (getmouse(&event) == OK)
        newestFirst.push_back(event);
    if (!m_showing)
        return;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
        POINT cell{it->x - m_origin.x, it->y - m_origin.y};
        if (it->bstate & BUTTON1_RELEASED)
            m_dragging = false;
        if (cell.x < 0 || cell.y < 0)
            continue;
        POINT at = m_cells.PixelOf(cell.x, cell.y);
        if (it->bstate & BUTTON1_PRESSED) {
            m_dragging = true;
            m_pending.push_back({InputStep::Kind::MouseDown, 0, 0, at});
        }
        if (it->bstate & BUTTON1_RELEASED)
            m_pending.push_back({InputStep::Kind::MouseUp, 0, 0, at});
        // Terminals report the wheel as buttons 4 (away from the user) and 5.
        if (it->bstate & BUTTON4_PRESSED)
            m_pending.push_back({InputStep::Kind::Wheel, 0, 0, at, WHEEL_DELTA});
        if (it->bstate & BUTTON5_PRESSED)
            m_pending.push_back({InputStep::Kind::Wheel, 0, 0, at, -WHEEL_DELTA});
        if ((it->bstate & REPORT_MOUSE_POSITION) && m_dragging)
            m_pending.push_back({InputStep::Kind::MouseMove, 0, 0, at});
    }
}

// Esc was read.  What follows at once tells what the terminal meant.
void TerminalDisplay::ReadAfterEscape()
{
    wint_t next;
    int status = get_wch(&next);
    if (status == ERR) {
        TranslateKey(OK, 0x1B, m_pending);
        return;
    }
    if (status == OK && (next == L'[' || next == L'O')) {
        // A sequence of a key curses does not know: drop it whole.
        wint_t ch;
        while (get_wch(&ch) == OK && !(next == L'O' || IsFinalByteOfSequence(ch)))
            ;
        return;
    }
    if (status == OK && next != 0x1B) {
        TranslateAltKey(next, m_pending);
        return;
    }
    TranslateKey(OK, 0x1B, m_pending);
    TranslateKey(status, next, m_pending);
}

// Takes in everything the terminal has sent.
void TerminalDisplay::ReadInput()
{
    wint_t key;
    int status;
    while ((status = get_wch(&key)) != ERR) {
        if (status == KEY_CODE_YES && key == KEY_RESIZE) {
            WCE_TRACE(Terminal, "resized to %d by %d", COLS, LINES);
            Draw(Redraw::Always);
        } else if (status == KEY_CODE_YES && key == KEY_MOUSE)
            ReadMouse();
        else if (!m_showing)
            continue; // nobody can see what a key would do
        else if (status == OK && key == 0x1B)
            ReadAfterEscape();
        else
            TranslateKey(status, key, m_pending);
    }
}

bool TerminalDisplay::WaitForInput()
{
    if (!StartCurses())
        return false;
    for (;;) {
        if (!m_pending.empty()) {
            InputStep step = m_pending.front();
            m_pending.pop_front();
            FeedStep(step);
            return true;
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {window::ForeignRequestFd(), POLLIN, 0}};
        int count = fds[1].fd >= 0 ? 2 : 1;
        int ready = poll(fds, count, -1);
        if (ready < 0) {
            if (errno != EINTR)
                return false;
            // A resize arrives as a signal: curses turns it into KEY_RESIZE.
            ReadInput();
            continue;
        }
        if (count == 2 && (fds[1].revents & POLLIN))
            return true; // the message loop serves the other copy's request
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return false; // the terminal is gone: no input will ever come
        if (fds[0].revents & POLLIN)
            ReadInput();
    }
}

void TerminalDisplay::OnForeground(HWND)
{
    // Another copy was started: show that this one is here (once the
    // terminal is ours, if that copy came while this one was starting).
    if (m_curses == Curses::NotStarted)
        m_ringWhenStarted = true;
    if (m_curses != Curses::Running)
        return;
    clearok(curscr, TRUE);
    Draw(Redraw::Always);
    beep();
    flash();
}

void TerminalDisplay::OnOtherCopyForeground(HWND window)
{
    // Not over the screen curses draws.
    if (m_curses != Curses::Running)
        Display::OnOtherCopyForeground(window);
}

void TerminalDisplay::Beep()
{
    if (m_curses == Curses::Running)
        beep();
}

std::unique_ptr<Display> MakeTerminalDisplay()
{
    return std::make_unique<TerminalDisplay>();
}

} // namespace wce::terminal
