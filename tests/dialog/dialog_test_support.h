/*
 * dialog_test_support.h - what the dialog and control tests share: a
 * display that plays a script of user actions whenever a modal loop waits
 * for input, key and mouse helpers built on keybd_event and mouse_event,
 * and a pump for modeless dialogs.
 */
#ifndef FERROWYN_TESTS_DIALOG_TEST_SUPPORT_H
#define FERROWYN_TESTS_DIALOG_TEST_SUPPORT_H

#include <windows.h>

#if !defined(_WIN32)
#include "window/display.h"
#include "window/input.h"
#endif

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace dialog_test
{

// Plays one step each time the message loop runs dry.  When the script is
// used up while a loop still waits, the test fails and the loop is ended
// with WM_QUIT rather than left waiting for ever.
#if defined(_WIN32)
// On Win32 a thread timer stands for the display: its WM_TIMER comes only
// when the queue holds nothing else, that is when the loop runs dry.
class ScriptDisplay
{
  public:
    ScriptDisplay()
    {
        m_current = this;
        m_timer = SetTimer(nullptr, 0, 1, &ScriptDisplay::OnIdle);
    }
    ~ScriptDisplay()
    {
        KillTimer(nullptr, m_timer);
        m_current = nullptr;
    }

    void Then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    size_t Remaining() const { return m_steps.size(); }

  private:
    static void CALLBACK OnIdle(HWND, UINT, UINT_PTR, DWORD)
    {
        ScriptDisplay *self = m_current;
        if (!self || self->m_running)
            return;
        if (self->m_steps.empty()) {
            ADD_FAILURE() << "the dialog still waits for input after the last step";
            PostQuitMessage(0);
            return;
        }
        auto step = std::move(self->m_steps.front());
        self->m_steps.pop_front();
        self->m_running = true;
        step();
        self->m_running = false;
    }

    static inline ScriptDisplay *m_current = nullptr;
    std::deque<std::function<void()>> m_steps;
    UINT_PTR m_timer = 0;
    bool m_running = false;
};
#else
class ScriptDisplay : public wce::Display
{
  public:
    ScriptDisplay() { wce::AttachDisplay(this); }
    ~ScriptDisplay() override /*x*/ { wce::AttachDisplay(nullptr); }

    void Then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    size_t Remaining() const { return m_steps.size(); }
    int Presented() const { return m_presented; }

    SIZE ScreenSize() const override { return SIZE{640, 480}; }
    bool WaitForInput() override
    {
        if (m_steps.empty()) {
            ADD_FAILURE() << "the dialog still waits for input after the last step";
            PostQuitMessage(0);
            return true;
        }
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        return true;
    }
    void Present(const wce::Surface &) override { ++m_presented; }

  private:
    std::deque<std::function<void()>> m_steps;
    int m_presented = 0;
};
#endif

inline void KeyDown(BYTE vk)
{
    keybd_event(vk, 0, 0, 0);
}
inline void KeyUp(BYTE vk)
{
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}
inline void Press(BYTE vk)
{
    KeyDown(vk);
    KeyUp(vk);
}
inline void PressWith(BYTE modifier, BYTE vk)
{
    KeyDown(modifier);
    Press(vk);
    KeyUp(modifier);
}
inline void Type(std::basic_string_view<WCHAR> text)
{
    for (WCHAR ch : text) {
#if defined(_WIN32)
        INPUT input[2] = {};
        for (INPUT &one : input) {
            one.type = INPUT_KEYBOARD;
            one.ki.wScan = ch;
            one.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
#else
        wce::input::TypeCharacter(ch);
#endif
    }
}

// The mouse at a point of the screen, and its left button.  Our layer's
// mouse_event takes absolute positions in screen cells; a real one takes
// them in 65536ths of the screen, so the pointer is placed directly there.
inline void MoveTo(POINT screen)
{
#if defined(_WIN32)
    SetCursorPos(screen.x, screen.y);
#else
    mouse_event(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, static_cast<DWORD>(screen.x),
                static_cast<DWORD>(screen.y), 0, 0);
#endif
}
inline void ButtonDown(POINT screen)
{
    MoveTo(screen);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
}
inline void ButtonUp(POINT screen)
{
    MoveTo(screen);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// A press and release of the left button at a point of the screen.
inline void ClickAt(POINT screen)
{
    ButtonDown(screen);
    ButtonUp(screen);
}

// A cell of a window's client area, in screen cells.
inline POINT ClientCell(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

// Delivers everything queued, offering it to the dialog as its modal
// loop would.
inline void Pump(HWND dialog)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ADD_FAILURE() << "unexpected WM_QUIT";
            continue;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

inline std::basic_string<WCHAR> TextOf(HWND window)
{
    WCHAR buffer[512];
    int n = GetWindowTextW(window, buffer, 512);
    return std::basic_string<WCHAR>(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

inline DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

} // namespace dialog_test

#endif
