/*
 * Chooses where the program's screen is shown and keeps the one Screen that is shown there.
 * Display factories are registered by name, and SelectDisplay makes a display from the environment
 * and the standard streams, with a headless one as the last resort. Selecting does not attach: the
 * caller passes the display to AttachDisplay, which makes it current, fits the shared Screen to
 * its size and repaints.
 */
#include "display/display.h"
#include "window/window.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace wce
{

namespace
{

constexpr SIZE DefaultScreenSize{80, 25};

// A static inside a function is built on first use, so factories may be registered during static
// initialisation of other files in any order. std::less<> lets a string_view be looked up without
// making a string.
std::map<std::string, DisplayFactory, std::less<>> &Factories()
{
    static std::map<std::string, DisplayFactory, std::less<>> factories;
    return factories;
}

// Not owned: whoever attaches a display must keep it alive until another one, or null, is
// attached.
Display *g_display = nullptr;

class HeadlessDisplay final : public Display
{
  public:
    explicit HeadlessDisplay(SIZE size) : m_size(size) {}
    SIZE ScreenSize() const override { return m_size; }
    bool WaitForInput() override { return false; }
    void Present(const Screen &) override {}

  private:
    SIZE m_size;
};

} // namespace

void RegisterDisplayFactory(std::string name, DisplayFactory factory)
{
    // Registering a name again replaces the earlier factory.
    Factories()[std::move(name)] = std::move(factory);
}

bool HasDisplayFactory(std::string_view name)
{
    return Factories().find(name) != Factories().end();
}

std::unique_ptr<Display> CreateDisplay(std::string_view name)
{
    auto found = Factories().find(name);
    if (found == Factories().end())
        return nullptr;
    return found->second();
}

std::unique_ptr<Display> MakeHeadlessDisplay(SIZE size)
{
    return std::make_unique<HeadlessDisplay>(size);
}

std::unique_ptr<Display> SelectDisplay()
{
    const char *scenario = std::getenv("FERROWYN_SCENARIO");
    // An empty variable counts as unset. A set one never leads to the terminal: without a scenario
    // display the result is headless.
    if (scenario && *scenario) {
        if (auto display = CreateDisplay("scenario"))
            return display;
        std::fprintf(stderr, "ferrowyn: FERROWYN_SCENARIO is set, but this build has no "
                             "scenario display; running headless\n");
        return MakeHeadlessDisplay();
    }
    // Both standard input and output must be terminals, so a run with either one redirected is
    // headless.
    if (isatty(0) && isatty(1)) {
        if (auto display = CreateDisplay("terminal"))
            return display;
        std::fprintf(stderr, "ferrowyn: this build has no terminal display; running headless\n");
    }
    return MakeHeadlessDisplay();
}

Screen &TheScreen()
{
    static Screen screen = [] {
        Screen empty(DefaultScreenSize.cx, DefaultScreenSize.cy);
        empty.Clear(GetSysColor(COLOR_BACKGROUND));
        return empty;
    }();
    return screen;
}

Display *CurrentDisplay()
{
    return g_display;
}

} // namespace wce

namespace wce
{

void AttachDisplay(Display *display)
{
    // Set before the repaint, so that code asking for CurrentDisplay() meanwhile gets the new
    // display. Null detaches and returns the screen to 80 by 25.
    g_display = display;
    SIZE size = display ? display->ScreenSize() : DefaultScreenSize;
    TheScreen().Resize(size.cx, size.cy);
    window::RepaintEverything();
}

} // namespace wce
