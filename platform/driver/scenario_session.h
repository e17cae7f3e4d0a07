/*
 * scenario_session.h - one run of a scenario: where it stands, what it
 * has printed, and the backend that carries out its steps.  It outlives
 * the display, since the lines after the program's end run from the
 * device's exit hook.
 */
#ifndef WCE_DRIVER_SCENARIO_SESSION_H
#define WCE_DRIVER_SCENARIO_SESSION_H

#include "driver/linux_backend.h"
#include "scenario/scenario.h"
#include "scenario/transcript.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

namespace wce::driver
{

// Where the transcript goes: the file FERROWYN_SCENARIO_TRANSCRIPT names
// (when a display shows the run on this terminal), else standard output.
std::FILE *TranscriptFile();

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
    void NoteForeground(HWND window) { m_backend.NoteForeground(window); }

  private:
    explicit ScenarioSession(Scenario scenario) : m_scenario(std::move(scenario)) {}

    [[noreturn]] void Fail(const std::string &message);
    void Run(Step &step, Program program);

    Scenario m_scenario;
    size_t m_next = 0;
    Transcript m_transcript{TranscriptFile()};
    LinuxBackend m_backend{m_transcript};
};

} // namespace wce::driver

#endif
