/*
 * scenario.h - a scenario file, parsed and checked before anything runs.
 *
 * The language is described in tests/scenarios/README.md.  Parsing checks
 * every line and the order of the lines (set-up before start, the program's
 * windows only while it runs), so a malformed scenario stops with its line
 * number before the program starts.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wce::driver
{

enum class Command {
    Reg,
    RegKey,
    RegBin,
    RegSz,
    RegDword,
    File,
    FileHex,
    LogPixelsY,
    FailWrite,
    Start,
    Type,
    Press,
    Key,
    Tap,
    Tick,
    Close,
    Answer,
    SecondCopy,
    Wait,
    Show,
    Registry,
    Active,
    Focus,
    LabelFont,
    GdiObjects,
};

// When a command may run.
enum class Phase {
    SetUpOnly,   // before start
    Anytime,     // before start, while the program runs, and after it ended
    WhileRunning // needs the program's windows
};

enum class Field { HostName, Address };
enum class Button { Add, Remove, Import, About, Exit, Ok };

// One key press: the virtual key with the modifiers held around it.
struct KeyChord {
    uint8_t virtualKey = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

struct Step {
    int line = 0;     // 1-based line of the file
    std::string echo; // the line as written, for the transcript
    Command command = Command::Show;
    std::wstring path;          // registry path below HKLM, or device path
    std::wstring name;          // registry value name
    std::wstring text;          // typed text, REG_SZ text
    std::vector<uint8_t> bytes; // file contents, binary value, address bytes
    long number = 0;            // row, count, control id, pixels per inch, DWORD
    Field field = Field::HostName;
    Button button = Button::Ok;
    KeyChord key;
};

struct Scenario {
    std::vector<Step> steps;
    bool onLinux = true;
    bool onWin32 = true;
};

struct ParseError {
    int line = 0;
    std::string message;
};

using ParseResult = std::variant<Scenario, ParseError>;

ParseResult ParseScenario(std::string_view source);

Phase PhaseOf(Command command);
bool IsObservation(Command command);

} // namespace wce::driver
