/*
 * ferrowyn-driver: replays one scenario file against ferrowyn.exe and
 * prints its transcript on standard output.
 *
 *   ferrowyn-driver [--snapshot FILE.bmp] PROGRAM.exe ROOT NAME.scn
 *
 * ROOT is the folder that stands for the device's "\" and is the root of
 * its drive (F:\), since the program opens "\HOSTS" on its current drive.
 * Exit status 0 when every step was carried out, 1 when a step failed,
 * 2 for a scenario that cannot run here.  With --snapshot, every show
 * also saves the main dialog as it shows on the screen.
 */
#include "scenario/scenario.h"
#include "scenario/transcript.h"
#include "scenario_runner.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace wce::driver;

namespace
{

bool ReadWhole(const wchar_t *path, std::string &out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    out = buffer.str();
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // The transcript is compared byte for byte: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    win32::RunOptions options;
    int first = 1;
    if (argc > 2 && std::wstring(argv[1]) == L"--snapshot") {
        options.snapshot = argv[2];
        first = 3;
    }
    if (argc - first != 3) {
        std::fputs("usage: ferrowyn-driver [--snapshot FILE.bmp] PROGRAM.exe ROOT NAME.scn\n",
                   stderr);
        return 2;
    }
    options.program = argv[first];
    options.root = argv[first + 1];
    Transcript transcript(stdout);
    std::string source;
    if (!ReadWhole(argv[first + 2], source)) {
        std::fputs("ferrowyn-driver: cannot read the scenario\n", stderr);
        return 2;
    }
    ParseResult parsed = ParseScenario(source);
    if (auto *error = std::get_if<ParseError>(&parsed)) {
        transcript.Error("line " + std::to_string(error->line) + ": " + error->message);
        return 1;
    }
    const Scenario &scenario = std::get<Scenario>(parsed);
    if (!scenario.onWin32) {
        std::fputs("ferrowyn-driver: the scenario does not run on win32\n", stderr);
        return 2;
    }
    win32::ScenarioRunner runner(options, transcript);
    return runner.Run(scenario);
}
