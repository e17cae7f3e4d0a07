/*
 * scenario_display.h - the display that plays a scenario file
 * (FERROWYN_SCENARIO) as the user of the program.
 *
 * Start-up creates it before WinMain: it then runs the set-up lines up to
 * `start`.  Each time the program waits for input it runs the following
 * lines: set-up and observation lines at once, an action as one input
 * event per wait.  When the program ends, the exit hook runs what may
 * still run afterwards (registry, gdiobjects, wait) and the process's
 * exit code is printed last.  The first step that cannot be carried out
 * ends the run with "  error: ..." and exit status 3.
 */
#ifndef WCE_DRIVER_SCENARIO_DISPLAY_H
#define WCE_DRIVER_SCENARIO_DISPLAY_H

#include "window/display.h"

#include <memory>

namespace wce::driver
{

class ScenarioSession;

class ScenarioDisplay final : public Display
{
  public:
    ScenarioDisplay(std::shared_ptr<ScenarioSession> session, std::unique_ptr<Display> shown);
    ~ScenarioDisplay() override;

    SIZE ScreenSize() const override;
    bool WaitForInput() override;
    void Present(const Surface &surface) override;
    void OnForeground(HWND window) override;
    void Beep() override;

  private:
    std::shared_ptr<ScenarioSession> m_session;
    std::unique_ptr<Display> m_shown;
};

// The display playing the scenario file at `path`, its set-up already run.
// With `shown` (a benchmark's FERROWYN_SCENARIO_SHOWN), that display shows
// the screen as it does for a person, and its size is the screen's, but
// the input is the scenario's alone.
std::unique_ptr<Display> MakeScenarioDisplay(const char *path,
                                             std::unique_ptr<Display> shown = nullptr);

} // namespace wce::driver

#endif
