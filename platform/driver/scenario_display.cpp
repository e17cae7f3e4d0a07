/*
 * Forwards the program's waits for input and its foreground changes to the shared session that
 * plays the scenario file.
 */
#include "driver/scenario_display.h"

#include "driver/scenario_session.h"

namespace wce::driver
{

ScenarioDisplay::ScenarioDisplay(std::shared_ptr<ScenarioSession> session)
    : m_session(std::move(session))
{
}

ScenarioDisplay::~ScenarioDisplay() = default;

SIZE ScenarioDisplay::ScreenSize() const
{
    return SIZE{640, 480};
}

bool ScenarioDisplay::WaitForInput()
{
    return m_session->RunWhileWaiting();
}

void ScenarioDisplay::OnForeground(HWND window)
{
    m_session->NoteForeground(window);
}

std::unique_ptr<Display> MakeScenarioDisplay(const char *path)
{
    auto session = ScenarioSession::Open(path);
    // Set-up runs first, so a failing line ends the process before this display exists.
    session->RunSetUp();
    return std::make_unique<ScenarioDisplay>(session);
}

} // namespace wce::driver
