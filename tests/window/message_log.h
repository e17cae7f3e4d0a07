// A window class whose procedure records every message it gets, for
// message-sequence checks in the style of Wine's conformance tests.
#ifndef FERROWYN_TESTS_WINDOW_MESSAGE_LOG_H
#define FERROWYN_TESTS_WINDOW_MESSAGE_LOG_H

#include <windows.h>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include "window/display.h"
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace test
{

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Logged> &Log()
{
    static std::vector<Logged> log;
    return log;
}

// Per-test reactions: return true and set *result to answer a message.
using Reaction = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)>;
inline Reaction &React()
{
    static Reaction reaction;
    return reaction;
}

// Every window of the logging class that was ever made, for the clean-up.
inline std::vector<HWND> &Made()
{
    static std::vector<HWND> made;
    return made;
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        Made().push_back(hwnd);
    Log().push_back(Logged{hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (React() && React()(hwnd, message, wParam, lParam, &result))
        return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline constexpr const WCHAR *LoggingClass = TEXT("TestLoggingWindow");

// The messages of one window (or all, with null) from the log, in order,
// leaving out those in `ignored`.
inline std::vector<UINT> MessagesOf(HWND hwnd, std::vector<UINT> ignored = {})
{
    std::vector<UINT> out;
    for (const Logged &entry : Log()) {
        if (hwnd && entry.hwnd != hwnd)
            continue;
        if (std::find(ignored.begin(), ignored.end(), entry.message) != ignored.end())
            continue;
        out.push_back(entry.message);
    }
    return out;
}

// The messages of one window from the log, in order, keeping only those in
// `only`: a real implementation sends more than our layer does (frame
// calculations, position changes, input method messages), and a test
// names the messages whose order it is about.
inline std::vector<UINT> MessagesAmong(HWND hwnd, std::vector<UINT> only)
{
    std::vector<UINT> out;
    for (const Logged &entry : Log())
        if (entry.hwnd == hwnd && std::find(only.begin(), only.end(), entry.message) != only.end())
            out.push_back(entry.message);
    return out;
}

// The messages of a window's life that the tests follow.
inline const std::vector<UINT> kLifeMessages{WM_NCCREATE, WM_CREATE,     WM_SIZE,
                                             WM_MOVE,     WM_SHOWWINDOW, WM_ACTIVATE,
                                             WM_SETFOCUS, WM_DESTROY,    WM_NCDESTROY};

// The lParam of the first `message` the window got (0 when none came).
inline LPARAM FirstLParam(HWND hwnd, UINT message)
{
    for (const Logged &entry : Log())
        if (entry.hwnd == hwnd && entry.message == message)
            return entry.lParam;
    return 0;
}

struct Seen {
    HWND hwnd;
    UINT message;
    bool operator==(const Seen &) const = default;
};

inline std::vector<Seen> Sequence(std::vector<UINT> only)
{
    std::vector<Seen> out;
    for (const Logged &entry : Log())
        if (std::find(only.begin(), only.end(), entry.message) != only.end())
            out.push_back(Seen{entry.hwnd, entry.message});
    return out;
}

inline void PrintTo(const Seen &seen, std::ostream *os)
{
    *os << "{hwnd " << seen.hwnd << ", message 0x" << std::hex << seen.message << std::dec << "}";
}

// Registers the logging class for one test and destroys whatever the test
// left behind.
class WindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Log().clear();
        React() = nullptr;
        Made().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.cbWndExtra = 2 * sizeof(LONG_PTR);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = LoggingClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }

    void TearDown() override
    {
        React() = nullptr;
        for (HWND hwnd : Made())
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
#if !defined(_WIN32)
        // Our layer lists this process's windows only; a real desktop lists
        // every program's.
        for (;;) {
            HWND left = nullptr;
            EnumWindows(
                [](HWND hwnd, LPARAM out) {
                    *reinterpret_cast<HWND *>(out) = hwnd;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&left));
            if (!left)
                break;
            DestroyWindow(left);
        }
#endif
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_PAINT)
                ValidateRect(msg.hwnd, nullptr);
        EXPECT_TRUE(UnregisterClassW(LoggingClass, GetModuleHandleW(nullptr)));
        Log().clear();
    }

    HWND Top(const WCHAR *title = TEXT("top"), DWORD style = WS_POPUP | WS_VISIBLE,
             RECT r = RECT{0, 0, 40, 12})
    {
        return CreateWindowExW(0, LoggingClass, title, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }

    HWND Child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE)
    {
        return CreateWindowExW(0, LoggingClass, TEXT(""), style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    }
};

#if !defined(_WIN32)
// A display for the window system under test: it says its screen is
// `size`, and lists what it is told ("wait", "present WIDTH", "beep", and
// what a test notes); each wait does what the test set (by default, no
// input ever comes).
class TestDisplay : public wce::Display
{
  public:
    explicit TestDisplay(SIZE size = SIZE{640, 480}) : m_size(size) {}
    SIZE ScreenSize() const override { return m_size; }
    bool WaitForInput() override
    {
        Note("wait");
        return m_onWait ? m_onWait() : false;
    }
    void Present(const wce::Surface &screen) override
    {
        Note("present " + std::to_string(screen.Width()));
    }
    void Beep() override { Note("beep"); }

    void OnWait(std::function<bool()> onWait) { m_onWait = std::move(onWait); }
    void Note(std::string event) { m_events.push_back(std::move(event)); }
    const std::vector<std::string> &Events() const { return m_events; }
    int Count(const std::string &event) const
    {
        return static_cast<int>(std::count(m_events.begin(), m_events.end(), event));
    }

  private:
    SIZE m_size;
    std::function<bool()> m_onWait;
    std::vector<std::string> m_events;
};
#endif

} // namespace test

#endif
