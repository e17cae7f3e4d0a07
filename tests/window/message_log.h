// A window class whose procedure records every message it gets, for
// message-sequence checks in the style of Wine's conformance tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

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

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Logged{hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (React() && React()(hwnd, message, wParam, lParam, &result))
        return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline constexpr const wchar_t *LoggingClass = L"TestLoggingWindow";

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
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.cbWndExtra = 2 * sizeof(LONG_PTR);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = LoggingClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }

    void TearDown() override
    {
        React() = nullptr;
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
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_PAINT)
                ValidateRect(msg.hwnd, nullptr);
        EXPECT_TRUE(UnregisterClassW(LoggingClass, nullptr));
        Log().clear();
    }

    HWND Top(const wchar_t *title = L"top", DWORD style = WS_POPUP | WS_VISIBLE,
             RECT r = RECT{0, 0, 40, 12})
    {
        return CreateWindowExW(0, LoggingClass, title, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    }

    HWND Child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE)
    {
        return CreateWindowExW(0, LoggingClass, L"", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
};

} // namespace test
