// A second program for the cross-process tests: `window_copy CLASS TITLE`
// creates a hidden top-level window, says "ready" on stdout and runs its
// message loop until another copy makes that window the foreground window,
// which it reports as "foreground TITLE" before it ends with code 0.
#include <windows.h>

#include "crt/utf8.h"
#include "window/display.h"
#include "window/directory.h"

#include <cstdio>
#include <poll.h>
#include <string>

namespace
{

class WaitingDisplay final : public wce::Display
{
  public:
    SIZE ScreenSize() const override { return SIZE{640, 480}; }
    bool WaitForInput() override
    {
        pollfd request{wce::window::ForeignRequestFd(), POLLIN, 0};
        return poll(&request, 1, -1) > 0;
    }
    void Present(const wce::Surface &) override {}
    void OnForeground(HWND window) override
    {
        char16_t title[64];
        GetWindowTextW(window, title, 64);
        std::printf("foreground %s active %d\n", wce::Utf8Of(title).c_str(),
                    GetForegroundWindow() == window);
        std::fflush(stdout);
        PostQuitMessage(0);
    }
};

std::u16string Wide(const char *text)
{
    std::u16string out;
    while (*text)
        out.push_back(static_cast<unsigned char>(*text++));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    WaitingDisplay display;
    wce::AttachDisplay(&display);
    std::u16string className = Wide(argv[1]);
    std::u16string title = Wide(argv[2]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className.c_str();
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, className.c_str(), title.c_str(), 0, 0, 0, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    wce::AttachDisplay(nullptr);
    return static_cast<int>(msg.wParam);
}
