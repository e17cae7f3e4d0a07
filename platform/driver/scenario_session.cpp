#include "driver/scenario_session.h"

#include "device/device.h"
#include "driver/device_setup.h"
#include "driver/observer.h"
#include "driver/program_windows.h"
#include "driver/text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace wce::driver
{

namespace
{

// A second copy that starts, finds this one and ends takes well under a
// second; this bound only keeps a broken run from hanging for ever.
constexpr auto kSecondCopyPatience = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(2);

[[noreturn]] void Stop(Transcript &transcript, const std::string &message)
{
    transcript.Error(message);
    std::fflush(nullptr);
    _exit(3);
}

// The process's exit code, printed as the transcript's last line.
void PrintExitCode(int status, void *)
{
    std::printf("exit %d\n", status);
    std::fflush(stdout);
}

} // namespace

std::shared_ptr<ScenarioSession> ScenarioSession::Open(const char *path)
{
    Transcript transcript(stdout);
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!path || !in)
        Stop(transcript, std::string("cannot read the scenario ") + (path ? path : "(none)"));
    std::stringstream source;
    source << in.rdbuf();
    ParseResult parsed = ParseScenario(source.str());
    if (auto *error = std::get_if<ParseError>(&parsed))
        Stop(transcript, "line " + std::to_string(error->line) + ": " + error->message);
    auto &scenario = std::get<Scenario>(parsed);
    if (!scenario.onLinux)
        Stop(transcript, "the scenario is not for linux");
    return std::shared_ptr<ScenarioSession>(new ScenarioSession(std::move(scenario)));
}

void ScenarioSession::Fail(const std::string &message)
{
    Stop(m_transcript, message);
}

void ScenarioSession::RunSetUp()
{
    while (m_next < m_scenario.steps.size()) {
        const Step &step = m_scenario.steps[m_next++];
        m_transcript.Echo(step.echo);
        if (step.command == Command::Start)
            break;
        RunAnytimeStep(step);
    }
    device::AddExitHook([self = shared_from_this()] { self->RunAfterExit(); });
}

void ScenarioSession::RunAnytimeStep(const Step &step)
{
    if (IsObservation(step.command)) {
        Observation seen = Observe(step);
        for (const auto &line : seen.lines)
            m_transcript.Print(line);
        if (seen.error)
            Fail(*seen.error);
        return;
    }
    if (auto error = RunSetUpStep(step))
        Fail(*error);
}

bool ScenarioSession::RunWhileWaiting()
{
    for (;;) {
        if (m_player.Busy()) {
            bool fed = false;
            if (auto error = m_player.FeedNext(&fed))
                Fail(*error);
            if (fed)
                return true;
            continue;
        }
        if (m_copyState != CopyState::None) {
            if (WaitForSecondCopy())
                return true;
            continue;
        }
        if (m_next >= m_scenario.steps.size())
            Fail("the scenario has ended, but the program still waits for input");
        const Step &step = m_scenario.steps[m_next++];
        m_transcript.Echo(step.echo);
        switch (step.command) {
        case Command::Wait:
            Fail("the program is still running");
        case Command::SecondCopy:
            if (auto error = m_copy.Start())
                Fail(*error);
            m_foreground.reset();
            m_copyState = CopyState::Running;
            m_copyDeadline = std::chrono::steady_clock::now() + kSecondCopyPatience;
            continue;
        default:
            break;
        }
        if (PhaseOf(step.command) == Phase::WhileRunning && !IsObservation(step.command))
            StartAction(step);
        else
            RunAnytimeStep(step);
    }
}

void ScenarioSession::StartAction(const Step &step)
{
    std::vector<std::string> lines;
    auto error = m_player.Begin(step, lines);
    for (const auto &line : lines)
        m_transcript.Print(line);
    if (error)
        Fail(*error);
}

// Gives the program's loop a turn between looks, so it can serve the
// second copy's requests and pass on the foreground request.
bool ScenarioSession::WaitForSecondCopy()
{
    if (std::chrono::steady_clock::now() > m_copyDeadline)
        Fail(m_copyState == CopyState::Running
                 ? "the second copy has not ended"
                 : "the second copy did not make this one the foreground window");
    if (m_copyState == CopyState::Running) {
        if (auto code = m_copy.Poll()) {
            m_transcript.Print("second copy exit " + std::to_string(*code));
            m_copyState = CopyState::AwaitingForeground;
            return true;
        }
    } else if (m_foreground) {
        m_transcript.Print("foreground " + Quote(*m_foreground));
        m_copyState = CopyState::None;
        return false;
    }
    std::this_thread::sleep_for(kPollInterval);
    return true;
}

void ScenarioSession::NoteForeground(HWND window)
{
    m_foreground = WindowText(window);
}

void ScenarioSession::RunAfterExit()
{
    if (m_copyState == CopyState::Running)
        Fail("the program ended while the second copy still ran");
    if (m_copyState == CopyState::AwaitingForeground)
        Fail("the program ended before the second copy made it the foreground window");
    while (m_next < m_scenario.steps.size()) {
        const Step &step = m_scenario.steps[m_next++];
        m_transcript.Echo(step.echo);
        if (step.command == Command::Wait)
            continue;
        if (PhaseOf(step.command) == Phase::WhileRunning)
            Fail("the program has ended");
        RunAnytimeStep(step);
    }
    on_exit(PrintExitCode, nullptr);
}

} // namespace wce::driver
