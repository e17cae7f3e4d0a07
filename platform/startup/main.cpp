// The C runtime's start-up as Windows CE programs see it: register the
// system's window classes, pick a display, register the module's
// resources and the device's notice box, call WinMain, run the exit hooks
// and end the process with WinMain's result.
#include <windows.h>

#include "crt/utf8.h"

#include "desktop/desktop_display.h"
#include "device/device.h"
#include "device/trace.h"
#include "driver/scenario_display.h"
#include "headless/headless_display.h"
#include "resource/module.h"
#include "startup/system_classes.h"
#include "terminal/terminal_display.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" const unsigned char wce_module_resources[];
extern "C" const unsigned int wce_module_resources_size;

namespace
{

// Wide text must mean UTF-8 outside, whatever the environment says.
void UseUtf8()
{
    std::setlocale(LC_ALL, "");
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Like the device's, the command line is everything after the program name.
std::u16string CommandLine(int argc, char **argv)
{
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line.push_back(u' ');
        line += wce::Units(argv[i]);
    }
    return line;
}

[[noreturn]] void Refuse(const std::string &why)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
    std::exit(3);
}

// The display FERROWYN_DISPLAY names.
std::unique_ptr<wce::Display> NamedDisplay(std::string_view name)
{
    if (name == "window") {
        std::string why;
        if (auto display = wce::desktop::MakeDesktopDisplay(why))
            return display;
        Refuse("FERROWYN_DISPLAY=window, but " + why +
               "; start it on a desktop that runs, or with FERROWYN_DISPLAY=terminal");
    }
    if (name == "terminal")
        return wce::terminal::MakeTerminalDisplay();
    if (name == "headless")
        return wce::MakeHeadlessDisplay();
    Refuse("FERROWYN_DISPLAY=" + std::string(name) +
           " names no display (window, terminal or headless)");
}

// The scenario driver when FERROWYN_SCENARIO names a scenario (shown by
// the display FERROWYN_SCENARIO_SHOWN names, for benchmarks); else the
// display FERROWYN_DISPLAY names; else the window when a desktop answers,
// the terminal when standard input and output are one, else the headless
// display.
std::unique_ptr<wce::Display> ChooseDisplay()
{
    const char *scenario = std::getenv("FERROWYN_SCENARIO");
    if (scenario && *scenario) {
        WCE_TRACE(Display, "the scenario driver's, for %s", scenario);
        const char *shown = std::getenv("FERROWYN_SCENARIO_SHOWN");
        return wce::driver::MakeScenarioDisplay(scenario,
                                                shown && *shown ? NamedDisplay(shown) : nullptr);
    }
    const char *named = std::getenv("FERROWYN_DISPLAY");
    if (named && *named) {
        WCE_TRACE(Display, "%s, as FERROWYN_DISPLAY names it", named);
        return NamedDisplay(named);
    }
    std::string why;
    if (auto display = wce::desktop::MakeDesktopDisplay(why)) {
        WCE_TRACE(Display, "the window, on the desktop that answered");
        return display;
    }
    bool terminal = isatty(0) && isatty(1);
    WCE_TRACE(Display, "no window (%s); %s", why.c_str(),
              terminal ? "the terminal" : "headless: standard input and output are no terminal");
    // A desktop named but gone (a DISPLAY left from another session) is
    // said, since the person may have meant the window.
    if (wce::desktop::DesktopNamed())
        std::fprintf(stderr, "%s: %s; %s\n", program_invocation_short_name, why.c_str(),
                     terminal ? "showing the program in this terminal"
                              : "standard input and output are no terminal either");
    if (terminal)
        return wce::terminal::MakeTerminalDisplay();
    return wce::MakeHeadlessDisplay();
}

// The device's own notices (storage warnings) are its own boxes, over
// whatever window is active; their texts are plain ASCII.
void ShowNotice(const std::string &caption, const std::string &text)
{
    auto widen = [](const std::string &narrow) {
        std::basic_string<WCHAR> wide;
        for (unsigned char c : narrow)
            wide.push_back(static_cast<WCHAR>(c < 0x80 ? c : '?'));
        return wide;
    };
    MessageBoxW(GetActiveWindow(), widen(text).c_str(), widen(caption).c_str(),
                MB_OK | MB_ICONWARNING);
}

} // namespace

int main(int argc, char **argv)
{
    UseUtf8();
    // A device that cannot serve has said why; nothing can go on.
    if (wce::device::DeviceProblem())
        return 3;
    wce::RegisterSystemClasses();
    std::unique_ptr<wce::Display> display = ChooseDisplay();
    wce::AttachDisplay(display.get());
    wce::device::SetNoticePresenter(ShowNotice);
    HINSTANCE instance =
        wce::resource::RegisterModule(wce_module_resources, wce_module_resources_size);
    std::u16string commandLine = CommandLine(argc, argv);
    int result = WinMain(instance, nullptr, commandLine.data(), SW_SHOW);
    wce::device::RunExitHooks();
    wce::AttachDisplay(nullptr);
    display.reset();
    return result;
}
