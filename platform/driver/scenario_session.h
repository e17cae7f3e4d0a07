/*
 * scenario_session.h - one run of a scenario: where it stands, what it
 * has printed, the action in progress and the second copy it waits for.
 * It outlives the display, since the lines after the program's end run
 * from the device's exit hook.
 */
#pragma once

#include "driver/input_player.h"
#include "driver/scenario.h"
#include "driver/second_copy.h"
#include "driver/transcript.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace wce::driver
{

class ScenarioSession : public std::enable_shared_from_this<ScenarioSession>
{
  public:
    // Reads and checks the scenario file; on failure prints why and ends the process.
    static std::shared_ptr<ScenarioSession> Open(const char *path);

    // The lines before start.
    void RunSetUp();
    // The lines while the program waits for input; true when input was fed.
    bool RunWhileWaiting();
    // The lines after the program has ended.
    void RunAfterExit();
    void NoteForeground(HWND window);

  private:
    explicit ScenarioSession(Scenario scenario) : m_scenario(std::move(scenario)) {}

    [[noreturn]] void Fail(const std::string &message);
    void RunAnytimeStep(const Step &step);
    void StartAction(const Step &step);
    // True while the second copy is still to be waited for.
    bool WaitForSecondCopy();

    enum class CopyState { None, Running, AwaitingForeground };

    Scenario m_scenario;
    size_t m_next = 0;
    Transcript m_transcript{stdout};
    InputPlayer m_player;
    SecondCopy m_copy;
    CopyState m_copyState = CopyState::None;
    std::chrono::steady_clock::time_point m_copyDeadline;
    std::optional<std::wstring> m_foreground;
};

} // namespace wce::driver
