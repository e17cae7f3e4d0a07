/*
 * Puts a scenario in the place of the user: a wait for input runs the session's next steps, while
 * pictures and beeps go to an optional second display and are dropped without one.
 */
#include "driver/scenario_display.h"

#include "driver/scenario_session.h"

namespace wce::driver
{

ScenarioDisplay::ScenarioDisplay(std::shared_ptr<ScenarioSession> session,
                                 std::unique_ptr<Display> shown)
    : m_session(std::move(session)), m_shown(std::move(shown))
{
}

ScenarioDisplay::~ScenarioDisplay() = default;

SIZE ScenarioDisplay::ScreenSize() const
{
    return m_shown ? m_shown->ScreenSize() : SIZE{640, 480};
}

void ScenarioDisplay::Present(const Surface &surface)
{
    if (m_shown)
        m_shown->Present(surface);
}

void ScenarioDisplay::Beep()
{
    if (m_shown)
        m_shown->Beep();
}

bool ScenarioDisplay::WaitForInput()
{
    return m_session->RunWhileWaiting();
}

void ScenarioDisplay::OnForeground(HWND window)
{
    m_session->NoteForeground(window);
}

std::unique_ptr<Display> MakeScenarioDisplay(const char *path, std::unique_ptr<Display> shown)
{
    auto session = ScenarioSession::Open(path);
    // Runs the steps up to and including the start step, so the first WaitForInput goes on with
    // the step after it.
    session->RunSetUp();
    return std::make_unique<ScenarioDisplay>(session, std::move(shown));
}

} // namespace wce::driver
