#include "terminal/terminal_display.h"

#include "terminal/terminal_keys.h"
#include "terminal/terminal_restore.h"
#include "window/directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace wce::terminal
{

namespace
{

// The screen the windows are laid out on: at least the classic 80 by 25,
// so dialogs keep their places when the terminal is resized.
constexpr int MinScreenWidth = 80;
constexpr int MinScreenHeight = 25;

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
    if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rc) || rc.right <= rc.left ||
        rc.bottom <= rc.top)
        return TRUE;
    if (area->right <= area->left) {
        *area = rc;
    } else {
        area->left = std::min(area->left, rc.left);
        area->top = std::min(area->top, rc.top);
        area->right = std::max(area->right, rc.right);
        area->bottom = std::max(area->bottom, rc.bottom);
    }
    return TRUE;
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

} // namespace

TerminalDisplay::TerminalDisplay()
{
    SIZE terminal = TerminalSize();
    m_screenSize = SIZE{std::max<LONG>(terminal.cx, MinScreenWidth),
                        std::max<LONG>(terminal.cy, MinScreenHeight)};
}

TerminalDisplay::~TerminalDisplay()
{
    RestoreTerminal();
}

void TerminalDisplay::StartCurses()
{
    if (m_started)
        return;
    m_started = true;
    set_escdelay(25);
    initscr();
    GuardTerminal();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED, nullptr);
    mouseinterval(0);
    if (has_colors()) {
        start_color();
        m_colors.Start();
    }
}

void TerminalDisplay::Present(const Screen &screen)
{
    m_screen = &screen;
    StartCurses();
    Draw();
}

RECT TerminalDisplay::VisibleArea() const
{
    RECT area{0, 0, 0, 0};
    EnumWindows(AddVisibleWindow, reinterpret_cast<LPARAM>(&area));
    if (area.right <= area.left)
        return RECT{0, 0, 0, 0};
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, m_screen->Width());
    area.bottom = std::min<LONG>(area.bottom, m_screen->Height());
    return area;
}

void TerminalDisplay::DrawTooSmall(int needWidth, int needHeight)
{
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Terminal too small: need %dx%d, have %dx%d", needWidth,
                  needHeight, COLS, LINES);
    mvaddnstr(0, 0, text, COLS);
    curs_set(0);
    refresh();
}

void TerminalDisplay::DrawCell(int row, int column, const Cell &cell)
{
    wchar_t text[2] = {cell.ch ? cell.ch : L' ', 0};
    cchar_t cc;
    setcchar(&cc, text, AttributesOf(cell), m_colors.PairFor(cell.foreground, cell.background),
             nullptr);
    mvadd_wch(row, column, &cc);
}

void TerminalDisplay::Draw()
{
    if (!m_screen)
        return;
    RECT area = VisibleArea();
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    m_showing = width <= COLS && height <= LINES;
    if (!m_showing) {
        DrawTooSmall(width, height);
        return;
    }
    erase();
    m_origin = POINT{(COLS - width) / 2 - area.left, (LINES - height) / 2 - area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Cell &cell = m_screen->At(x, y);
            if (!cell.continuation)
                DrawCell(y + m_origin.y, x + m_origin.x, cell);
        }
    }
    const Caret &caret = m_screen->GetCaret();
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

bool TerminalDisplay::FeedMouse()
{
    MEVENT event;
    if (getmouse(&event) != OK || !m_showing)
        return false;
    DWORD x = static_cast<DWORD>(event.x - m_origin.x);
    DWORD y = static_cast<DWORD>(event.y - m_origin.y);
    if (event.x < m_origin.x || event.y < m_origin.y)
        return false;
    bool press = event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED);
    bool release = event.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED);
    if (!press && !release)
        return false;
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, x, y, 0, 0);
    if (press)
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN, x, y, 0, 0);
    if (release)
        mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP, x, y, 0, 0);
    return true;
}

// Reads everything the terminal has sent; true when any of it became input.
bool TerminalDisplay::ReadInput()
{
    bool fed = false;
    wint_t key;
    int status;
    while ((status = get_wch(&key)) != ERR) {
        if (status == KEY_CODE_YES && key == KEY_RESIZE) {
            Draw();
        } else if (status == KEY_CODE_YES && key == KEY_MOUSE) {
            fed |= FeedMouse();
        } else if (status == OK && key == 0x1B) {
            // Esc followed at once by a character is how terminals send Alt.
            wint_t next;
            int nextStatus = get_wch(&next);
            if (nextStatus == OK && next != 0x1B) {
                fed |= FeedAltKey(next);
            } else {
                fed |= FeedKey(OK, 0x1B);
                if (nextStatus != ERR)
                    fed |= FeedKey(nextStatus, next);
            }
        } else {
            fed |= FeedKey(status, key);
        }
    }
    return fed;
}

bool TerminalDisplay::WaitForInput()
{
    StartCurses();
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {window::ForeignRequestFd(), POLLIN, 0}};
        int count = fds[1].fd >= 0 ? 2 : 1;
        int ready = poll(fds, count, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                // A resize arrives as a signal: let curses turn it into KEY_RESIZE.
                if (ReadInput())
                    return true;
                continue;
            }
            return false;
        }
        if (count == 2 && (fds[1].revents & POLLIN))
            return true; // the message loop serves the other copy's request
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return false; // the terminal is gone: no input will ever come
        if (ReadInput())
            return true;
    }
}

void TerminalDisplay::OnForeground(HWND)
{
    // Another copy was started: show that this one is here.
    if (!m_started)
        return;
    clearok(curscr, TRUE);
    Draw();
    beep();
    flash();
}

void TerminalDisplay::Beep()
{
    if (m_started)
        beep();
}

void RegisterTerminalDisplay()
{
    RegisterDisplayFactory("terminal", [] { return std::make_unique<TerminalDisplay>(); });
}

} // namespace wce::terminal
