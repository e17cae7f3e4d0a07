/*
 * Takes a parsed scenario through three stages that share one position in the list of steps:
 * set-up before the program starts, the steps run while it waits for input, and those left once it
 * has ended. Open comes first, then RunSetUp, which also registers the last stage as an exit hook.
 * A step is echoed before it runs, and the first failure prints its error and ends the process
 * with status 3.
 */
#include "driver/scenario_session.h"

#include "scenario/backend.h"

#include "device/clock.h"
#include "device/device.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace wce::driver
{

namespace
{

// _exit runs no exit handlers and flushes no streams, so the output is flushed by hand, and a
// failed run prints no exit code line.
[[noreturn]] void Stop(Transcript &transcript, const std::string &message)
{
    transcript.Error(message);
    std::fflush(nullptr);
    _exit(3);
}

// The process's exit code, printed as the transcript's last line.
void PrintExitCode(int status, void *)
{
    std::fprintf(TranscriptFile(), "exit %d\n", status);
    std::fflush(TranscriptFile());
}

} // namespace

std::FILE *TranscriptFile()
{
    // Opened once, at the first call; opening it again with "w" would empty the transcript.
    static std::FILE *file = [] {
        const char *path = std::getenv("FERROWYN_SCENARIO_TRANSCRIPT");
        if (!path || !*path)
            return stdout;
        std::FILE *opened = std::fopen(path, "w");
        if (!opened) {
            // This error goes to standard output, since calling TranscriptFile here would enter
            // its own unfinished initialisation again.
            Transcript transcript(stdout);
            Stop(transcript, std::string("cannot write the transcript ") + path);
        }
        return opened;
    }();
    return file;
}

std::shared_ptr<ScenarioSession> ScenarioSession::Open(const char *path)
{
    Transcript transcript(TranscriptFile());
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!path || !in)
        Stop(transcript, std::string("cannot read the scenario ") + (path ? path : "(none)"));
    // Read at once into room of the file's size: the scenario of an import
    // holds the whole hosts file.
    std::string source;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        source.resize(static_cast<size_t>(size));
        in.read(source.data(), size);
        // Cut to the bytes really read, so a short read leaves no zero bytes at the end for the
        // parser.
        source.resize(static_cast<size_t>(in.gcount()));
    }
    ParseResult parsed = ParseScenario(source);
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

void ScenarioSession::Run(Step &step, Program program)
{
    if (std::string error = RunStep(step, m_backend, program); !error.empty())
        Fail(error);
    // A step runs once: a file's body is on the device now and is not kept
    // here while the program runs.
    if (step.command->readsBody)
        std::vector<uint8_t>().swap(step.bytes);
}

void ScenarioSession::RunSetUp()
{
    // The device's time passes only where the scenario says "clock".
    device::HoldClock();
    while (m_next < m_scenario.steps.size()) {
        Step &step = m_scenario.steps[m_next++];
        m_transcript.Echo(step.echo);
        Run(step, Program::NotStarted);
        if (step.command->starts)
            break;
    }
    // The hook holds a shared pointer, which keeps the session alive after the display is gone.
    device::AddExitHook([self = shared_from_this()] { self->RunAfterExit(); });
}

bool ScenarioSession::RunWhileWaiting()
{
    // The order matters: planned input is used up first, then a pending second copy is waited for,
    // and only then does the next step begin. An action returns nothing to the program by itself;
    // the next pass finds the player busy, feeds one event and returns true.
    for (;;) {
        InputPlayer &player = m_backend.Player();
        if (player.Busy()) {
            bool fed = false;
            if (auto error = player.FeedNext(&fed))
                Fail(*error);
            if (fed)
                return true;
            continue;
        }
        if (m_backend.SecondCopyPending()) {
            std::string error;
            if (m_backend.WaitForSecondCopy(&error))
                return true;
            if (!error.empty())
                Fail(error);
            continue;
        }
        if (m_next >= m_scenario.steps.size())
            Fail("the scenario has ended, but the program still waits for input");
        Step &step = m_scenario.steps[m_next++];
        m_transcript.Echo(step.echo);
        Run(step, Program::Running);
    }
}

void ScenarioSession::RunAfterExit()
{
    if (std::string error = m_backend.NoteEnded(); !error.empty())
        Fail(error);
    while (m_next < m_scenario.steps.size()) {
        Step &step = m_scenario.steps[m_next++];
        m_transcript.Echo(step.echo);
        Run(step, Program::Ended);
    }
    // on_exit, unlike atexit, hands the exit status to its handler.
    on_exit(PrintExitCode, nullptr);
}

} // namespace wce::driver
