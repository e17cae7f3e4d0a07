#include "desktop/desktop_display.h"

#include "desktop/desktop_connection.h"
#include "desktop/desktop_keys.h"
#include "desktop/status_strip.h"
#include "desktop/toolkit_log.h"

#include "crt/utf8.h"
#include "window/directory.h"
#include "window/input.h"
#include "window/status_line.h"

#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace wce::desktop
{

namespace
{

// The device's screen at 96 pixels per inch: a VGA handheld's.
constexpr SIZE ScreenAt96{640, 480};
constexpr int MaxScale = 8;
constexpr float DpiSlack = 4;
// While the video driver gives no descriptor to wait on, or an input
// method may send its text another way, a wait looks again this often.
constexpr int SliceMs = 50;

// Where the pixels of a screen no window shows are beyond the device's.
constexpr uint32_t Beyond = 0x000000;

struct VisibleWindows {
    RECT area{0, 0, 0, 0};
    bool any = false;
};

BOOL CALLBACK TakeVisibleWindow(HWND hwnd, LPARAM lParam)
{
    auto &visible = *reinterpret_cast<VisibleWindows *>(lParam);
    RECT rc;
    if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rc) || IsRectEmpty(&rc))
        return TRUE;
    if (visible.any)
        UnionRect(&visible.area, &visible.area, &rc);
    else
        visible.area = rc;
    visible.any = true;
    return TRUE;
}

// A whole factor from 1 to MaxScale, or 0.
int WholeFactor(const char *text)
{
    if (!text || !*text)
        return 0;
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 1 && value <= MaxScale ? static_cast<int>(value) : 0;
}

// The desktop's pixels per inch: what it says it takes (X11's Xft.dpi),
// else what the monitor says of its size, else the X screen's size.
float DesktopDpi(SDL_Window *window)
{
    if (float dpi = ResourceDpi(window); dpi > 0)
        return dpi;
    float diagonal = 0, horizontal = 0, vertical = 0;
    int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayDPI(index < 0 ? 0 : index, &diagonal, &horizontal, &vertical) == 0 &&
        vertical > 0)
        return vertical;
    return ScreenDpi(window);
}

// The desktop's own whole scale for X11 programs (GDK_SCALE); else the
// desktop's density in whole multiples of 96 pixels per inch, rounded down.
int DesktopScale(SDL_Window *window)
{
    if (int desktop = WholeFactor(std::getenv("GDK_SCALE")))
        return desktop;
    // A screen's size in whole millimetres makes its density a little off.
    float dpi = DesktopDpi(window) + DpiSlack;
    return std::clamp(static_cast<int>(dpi / 96), 1, MaxScale);
}

// FERROWYN_WINDOW_SCALE when it is a whole factor; else the desktop's
// scale, and a setting that is no factor is said to be one.
int ScaleFactor(SDL_Window *window)
{
    const char *asked = std::getenv("FERROWYN_WINDOW_SCALE");
    if (int forced = WholeFactor(asked))
        return forced;
    int desktop = DesktopScale(window);
    if (asked && *asked)
        std::fprintf(stderr,
                     "%s: FERROWYN_WINDOW_SCALE=%s is not a whole factor from 1 to %d; "
                     "taking the desktop's scale, %d\n",
                     program_invocation_short_name, asked, MaxScale, desktop);
    return desktop;
}

bool Mentions(const char *variable, const char *word)
{
    const char *value = std::getenv(variable);
    return value && std::strstr(value, word);
}

// SDL takes the text of the IBus and Fcitx input methods over D-Bus, whose
// messages do not come through the desktop's connection.
bool InputMethodOverBus()
{
    for (const char *variable : {"SDL_IM_MODULE", "GTK_IM_MODULE", "QT_IM_MODULE", "XMODIFIERS"})
        if (Mentions(variable, "ibus") || Mentions(variable, "fcitx"))
            return true;
    return false;
}

std::string ActiveCaption()
{
    WCHAR text[256] = {};
    HWND active = GetActiveWindow();
    if (!active || GetWindowTextW(active, text, 256) <= 0)
        return {};
    return Utf8Of(text);
}

class DesktopDisplay final : public Display
{
  public:
    DesktopDisplay();
    ~DesktopDisplay() override;

    SIZE ScreenSize() const override { return m_screenSize; }
    bool WaitForInput() override;
    void Present(const Surface &surface) override;
    void OnForeground(HWND window) override;
    void OnOtherCopyForeground(HWND window) override;
    void Beep() override;

  private:
    RECT WantedArea() const;
    bool OpenWindow(const RECT &area);
    void Widen(const RECT &wanted);
    void Draw();
    void FollowActiveWindow();
    void PlaceInputMethod();
    bool Take(const SDL_Event &event);
    bool TakeWindowEvent(const SDL_WindowEvent &event);
    bool FeedKey(const SDL_KeyboardEvent &event);
    bool ReleaseHeldKeys();
    bool FeedText(const SDL_TextInputEvent &event);
    bool FeedButton(const SDL_MouseButtonEvent &event);
    bool FeedDrag(const SDL_MouseMotionEvent &event);
    bool FeedWheel(const SDL_MouseWheelEvent &event);
    POINT ScreenPoint(int x, int y) const;
    int WindowHeight(const RECT &area) const;
    void FollowStatusLine();
    void Block();

    SIZE m_screenSize;
    StatusStrip m_status;
    const Surface *m_surface = nullptr;
    SDL_Window *m_window = nullptr;
    int m_connection = -1; // the descriptor the desktop's events come through
    bool m_inputMethodOverBus = InputMethodOverBus();
    RECT m_area{0, 0, 0, 0};      // the screen's pixels the window shows
    bool m_areaOfWindows = false; // m_area is what visible windows cover
    int m_scale = 1;
    uint64_t m_drawnVersion = ~uint64_t{0};
    bool m_stale = true; // the window's pixels must be drawn again
    std::string m_title;
    bool m_raiseWhenOpen = false;
    // The device's keys that are down because the desktop's were.
    std::bitset<256> m_held;
    // The last key pressed types its character itself (through
    // TranslateMessage), so the text event that follows it is dropped.
    bool m_keyTyped = false;
    SDL_Rect m_inputMethodAt{0, 0, 0, 0}; // where its candidate window stands
    std::vector<uint32_t> m_row;
};

DesktopDisplay::DesktopDisplay() : m_status(GetDeviceCaps(nullptr, LOGPIXELSY))
{
    int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
    m_screenSize = SIZE{MulDiv(ScreenAt96.cx, dpi, 96), MulDiv(ScreenAt96.cy, dpi, 96)};
}

// The window's height in device pixels: what it shows of the screen and
// the status line under it.
int DesktopDisplay::WindowHeight(const RECT &area) const
{
    return area.bottom - area.top + m_status.Height();
}

DesktopDisplay::~DesktopDisplay()
{
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// What the visible top-level windows cover, on the screen; the whole
// screen while none is visible.
RECT DesktopDisplay::WantedArea() const
{
    VisibleWindows visible;
    EnumWindows(TakeVisibleWindow, reinterpret_cast<LPARAM>(&visible));
    RECT screen{0, 0, m_screenSize.cx, m_screenSize.cy};
    RECT area;
    if (!visible.any || !IntersectRect(&area, &visible.area, &screen))
        return screen;
    return area;
}

bool DesktopDisplay::OpenWindow(const RECT &area)
{
    int width = area.right - area.left;
    int height = WindowHeight(area);
    m_title = ActiveCaption();
    // Hidden until it has its scale, which the desktop tells of a window.
    m_window = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_HIDDEN);
    if (!m_window) {
        TraceToolkit(SDL_GetError());
        std::fprintf(stderr, "%s: the desktop opens no window for the program\n",
                     program_invocation_short_name);
        return false;
    }
    m_scale = ScaleFactor(m_window);
    SDL_Rect usable;
    int index = SDL_GetWindowDisplayIndex(m_window);
    if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &usable) == 0)
        while (m_scale > 1 && (width * m_scale > usable.w || height * m_scale > usable.h))
            --m_scale;
    if (m_scale > 1) {
        SDL_SetWindowSize(m_window, width * m_scale, height * m_scale);
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_ShowWindow(m_window);
    m_area = area;
    m_connection = ConnectionFd(m_window);
    SDL_StartTextInput();
    if (m_raiseWhenOpen) {
        m_raiseWhenOpen = false;
        SDL_RaiseWindow(m_window);
    }
    return true;
}

// A box reaches beyond what the window shows: the window grows to show it
// too, and what it showed stays where it was on the desktop.
void DesktopDisplay::Widen(const RECT &wanted)
{
    RECT area = wanted;
    if (m_areaOfWindows)
        UnionRect(&area, &m_area, &wanted);
    if (EqualRect(&area, &m_area))
        return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_SetWindowSize(m_window, (area.right - area.left) * m_scale, WindowHeight(area) * m_scale);
    SDL_SetWindowPosition(m_window, x + (area.left - m_area.left) * m_scale,
                          y + (area.top - m_area.top) * m_scale);
    m_area = area;
    m_stale = true;
}

void DesktopDisplay::Present(const Surface &surface)
{
    m_surface = &surface;
    RECT screen{0, 0, m_screenSize.cx, m_screenSize.cy};
    RECT wanted = WantedArea();
    bool ofWindows = !EqualRect(&wanted, &screen);
    if (!m_window) {
        if (!OpenWindow(wanted))
            return;
    } else if (ofWindows) {
        Widen(wanted);
    }
    m_areaOfWindows = m_areaOfWindows || ofWindows;
    FollowActiveWindow();
    FollowStatusLine();
    if (m_stale || surface.Version() != m_drawnVersion)
        Draw();
}

void DesktopDisplay::FollowActiveWindow()
{
    std::string title = ActiveCaption();
    if (title != m_title) {
        m_title = title;
        SDL_SetWindowTitle(m_window, m_title.c_str());
    }
    PlaceInputMethod();
}

// The status line's text, drawn anew when it changed, and kept on the
// window for whoever reads it there (PublishStatusLine).
void DesktopDisplay::FollowStatusLine()
{
    if (!m_status.Show(window::StatusLineText(), m_area.right - m_area.left))
        return;
    m_stale = true;
    PublishStatusLine(m_window, Utf8Of(m_status.Text()));
}

void DesktopDisplay::PlaceInputMethod()
{
    const Caret &caret = m_surface->GetCaret();
    if (!caret.visible)
        return;
    SDL_Rect at{(caret.position.x - m_area.left) * m_scale,
                (caret.position.y - m_area.top) * m_scale, m_scale,
                std::max(1, caret.height) * m_scale};
    if (SDL_RectEquals(&at, &m_inputMethodAt))
        return;
    m_inputMethodAt = at;
    SDL_SetTextInputRect(&at);
}

// The window's pixels from the screen's, from m_area's top left corner:
// each device pixel a square of m_scale, the caret inverted over them;
// below m_area, the status line's.
void DesktopDisplay::Draw()
{
    SDL_Surface *target = SDL_GetWindowSurface(m_window);
    if (!target)
        return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
        return;
    const Caret &caret = m_surface->GetCaret();
    int columns = (target->w + m_scale - 1) / m_scale;
    m_row.assign(static_cast<size_t>(columns) * m_scale, Beyond);
    for (int ty = 0; ty < target->h; ty += m_scale) {
        int y = m_area.top + ty / m_scale;
        for (int column = 0; column < columns; ++column) {
            int x = m_area.left + column;
            uint32_t pixel = y >= m_area.bottom          ? m_status.Pixel(column, y - m_area.bottom)
                             : m_surface->Contains(x, y) ? m_surface->Pixel(x, y)
                                                         : Beyond;
            if (caret.visible && x == caret.position.x && y >= caret.position.y &&
                y < caret.position.y + caret.height)
                pixel ^= 0xFFFFFF;
            std::fill_n(m_row.begin() + column * m_scale, m_scale, pixel);
        }
        for (int line = ty; line < std::min(target->h, ty + m_scale); ++line) {
            auto *to = static_cast<uint8_t *>(target->pixels) + line * target->pitch;
            SDL_ConvertPixels(target->w, 1, SDL_PIXELFORMAT_RGB888, m_row.data(),
                              static_cast<int>(m_row.size() * sizeof(uint32_t)),
                              target->format->format, to, target->pitch);
        }
    }
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(m_window);
    m_drawnVersion = m_surface->Version();
    m_stale = false;
}

POINT DesktopDisplay::ScreenPoint(int x, int y) const
{
    auto device = [this](int at, LONG origin, LONG size) {
        LONG pixel = origin + (at < 0 ? -1 - (-1 - at) / m_scale : at / m_scale);
        return std::clamp<LONG>(pixel, 0, size - 1);
    };
    return POINT{device(x, m_area.left, m_screenSize.cx), device(y, m_area.top, m_screenSize.cy)};
}

bool DesktopDisplay::FeedKey(const SDL_KeyboardEvent &event)
{
    m_keyTyped = false;
    BYTE vk = DeviceKeyOf(event.keysym.sym, event.keysym.mod);
    if (!vk)
        return false;
    if (event.type == SDL_KEYUP) {
        if (!m_held[vk])
            return false;
        m_held[vk] = false;
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        return true;
    }
    m_held[vk] = true;
    keybd_event(vk, 0, 0, 0);
    m_keyTyped = vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
    return true;
}

// The desktop's keys are released elsewhere once the window lost the
// keyboard (Alt+Tab): the device's are released now.
bool DesktopDisplay::ReleaseHeldKeys()
{
    bool released = m_held.any();
    for (size_t vk = 0; vk < m_held.size(); ++vk)
        if (m_held[vk])
            keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
    m_held.reset();
    m_keyTyped = false;
    return released;
}

bool DesktopDisplay::FeedText(const SDL_TextInputEvent &event)
{
    bool typedByKey = m_keyTyped;
    m_keyTyped = false;
    if (typedByKey)
        return false;
    std::u32string typed = TypedCharacters(event.text);
    for (char32_t c : typed)
        input::TypeCharacter(c);
    return !typed.empty();
}

bool DesktopDisplay::FeedButton(const SDL_MouseButtonEvent &event)
{
    if (event.button != SDL_BUTTON_LEFT)
        return false;
    // The status line is not the device's: a press there is no tap.
    if (event.type == SDL_MOUSEBUTTONDOWN && event.y >= (m_area.bottom - m_area.top) * m_scale)
        return false;
    POINT at = ScreenPoint(event.x, event.y);
    DWORD button = event.type == SDL_MOUSEBUTTONDOWN ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | button, static_cast<DWORD>(at.x),
                static_cast<DWORD>(at.y), 0, 0);
    return true;
}

bool DesktopDisplay::FeedDrag(const SDL_MouseMotionEvent &event)
{
    if (!(event.state & SDL_BUTTON_LMASK))
        return false;
    POINT at = ScreenPoint(event.x, event.y);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, static_cast<DWORD>(at.x),
                static_cast<DWORD>(at.y), 0, 0);
    return true;
}

bool DesktopDisplay::FeedWheel(const SDL_MouseWheelEvent &event)
{
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (notches == 0)
        return false;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    POINT at = ScreenPoint(x, y);
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_WHEEL,
                static_cast<DWORD>(at.x), static_cast<DWORD>(at.y),
                static_cast<DWORD>(notches * WHEEL_DELTA), 0);
    return true;
}

bool DesktopDisplay::TakeWindowEvent(const SDL_WindowEvent &event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // What a click on the active window's close box does.
        if (HWND active = GetActiveWindow()) {
            PostMessageW(active, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        return false;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return ReleaseHeldKeys();
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    // A Wayland compositor may drop what was drawn before it placed the
    // window, and say nothing of it; it has been placed by these.
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_stale = true;
        if (m_surface)
            Draw();
        return false;
    default:
        return false;
    }
}

// Feeds what `event` means on the device; false when it means nothing there.
bool DesktopDisplay::Take(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return TakeWindowEvent(event.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return FeedKey(event.key);
    case SDL_TEXTINPUT:
        return FeedText(event.text);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return FeedButton(event.button);
    case SDL_MOUSEMOTION:
        return FeedDrag(event.motion);
    case SDL_MOUSEWHEEL:
        return FeedWheel(event.wheel);
    default:
        return false;
    }
}

// Until the desktop sent something or another copy made a request (or,
// waiting in slices, until the slice is over).
void DesktopDisplay::Block()
{
    int foreign = window::ForeignRequestFd();
    if (m_connection < 0) {
        SDL_WaitEventTimeout(nullptr, SliceMs);
        return;
    }
    if (EventsQueued(m_window))
        return;
    pollfd fds[2] = {{m_connection, POLLIN, 0}, {foreign, POLLIN, 0}};
    int count = foreign >= 0 ? 2 : 1;
    int timeout = m_inputMethodOverBus ? SliceMs : -1;
    while (poll(fds, count, timeout) < 0 && errno == EINTR)
        ;
}

bool DesktopDisplay::WaitForInput()
{
    if (!m_window)
        return false; // no window, so no input will ever come
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (Take(event))
                return true;
        int foreign = window::ForeignRequestFd();
        pollfd request{foreign, POLLIN, 0};
        if (foreign >= 0 && poll(&request, 1, 0) > 0 && (request.revents & POLLIN))
            return true; // the message loop serves the other copy's request
        Block();
    }
}

void DesktopDisplay::OnForeground(HWND)
{
    if (!m_window) {
        m_raiseWhenOpen = true;
        return;
    }
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void DesktopDisplay::OnOtherCopyForeground(HWND window)
{
    // A copy that opened a window of its own has shown itself already.
    if (!m_window)
        Display::OnOtherCopyForeground(window);
}

void DesktopDisplay::Beep()
{
    RingBell(m_window);
}

// The value of the environment variable `name`, or null when it is unset or empty.
const char *Value(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// SDL's video on the one driver named (or the one SDL_VIDEODRIVER
// forces); SDL's error to the trace when it does not start.
bool StartVideo(const char *driver)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    TraceToolkit(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

// Whether a Wayland compositor can be reached at all: a name of a socket
// in XDG_RUNTIME_DIR needs that folder named (else the Wayland library
// says so on stderr itself, in its own words).
bool WaylandReachable()
{
    const char *name = Value("WAYLAND_DISPLAY");
    return name && (name[0] == '/' || Value("XDG_RUNTIME_DIR"));
}

// SDL's video on the desktop the environment names: the X server of
// DISPLAY, else the Wayland compositor of WAYLAND_DISPLAY.  The driver's
// name, or null with what did not answer in `why`.
const char *StartDesktopVideo(std::string &why)
{
    std::vector<std::string> unanswered;
    if (const char *x11 = Value("DISPLAY")) {
        if (StartVideo("x11"))
            return SDL_GetCurrentVideoDriver();
        unanswered.push_back(std::string("DISPLAY=") + x11 + " does not answer");
    }
    if (const char *wayland = Value("WAYLAND_DISPLAY")) {
        if (!WaylandReachable())
            unanswered.push_back(std::string("WAYLAND_DISPLAY=") + wayland +
                                 " does not answer (XDG_RUNTIME_DIR, where its socket is, "
                                 "is not set)");
        else if (StartVideo("wayland"))
            return SDL_GetCurrentVideoDriver();
        else
            unanswered.push_back(std::string("WAYLAND_DISPLAY=") + wayland + " does not answer");
    }
    why.clear();
    for (const std::string &each : unanswered)
        why += (why.empty() ? "" : ", and ") + each;
    return nullptr;
}

} // namespace

bool DesktopNamed()
{
    return Value("DISPLAY") || Value("WAYLAND_DISPLAY");
}

std::unique_ptr<Display> MakeDesktopDisplay(std::string &why)
{
    if (!DesktopNamed()) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    RouteToolkitLog();
    // A desktop program of its own: Ctrl+C ends it as any other, and the
    // desktop's screen saver and compositor work as they do for others.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const char *driver = StartDesktopVideo(why);
    if (!driver) {
        SDL_Quit();
        return nullptr;
    }
    if (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0) {
        // SDL_VIDEODRIVER in the environment chose another.
        why = std::string("SDL_VIDEODRIVER=") + driver + " names no desktop's video driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return nullptr;
    }
    // On X11 the window's pixels go to the desktop as they are (shared
    // memory images), with no OpenGL context made to copy them; Wayland has
    // no such way in SDL 2, which copies them through OpenGL ES there.
    if (std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        EndWhenConnectionBreaks();
    }
    return std::make_unique<DesktopDisplay>();
}

} // namespace wce::desktop
