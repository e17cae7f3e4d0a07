/*
 * scenario.h - the scenario language: a scenario file, parsed and checked
 * before anything runs, and the table of its commands.
 *
 * The language is described in tests/scenarios/README.md.  Parsing checks
 * every line and the order of the lines (set-up before start, the program's
 * windows only while it runs), so a malformed scenario stops with its line
 * number before the program starts.  Running a step is the same on every
 * platform (backend.h): the command's row in the table calls its method of
 * the platform's Backend.
 */
#ifndef SCENARIO_SCENARIO_H
#define SCENARIO_SCENARIO_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wce::driver
{

class Backend;
struct Step;

// When a command may run.
enum class Phase {
    SetUpOnly,   // before start
    Anytime,     // before start, while the program runs, and after it ended
    WhileRunning // needs the program's windows
};

// What one argument of a command is, and so how it is read and where in
// the step it goes.
enum class Arg : uint8_t {
    None,
    HostSet,        // Hosts or HostsInactive: path Comm\Tcpip\SET
    HostName,       // a host of that set: path ...\NAME, value name ipaddr
    Address,        // a dotted address: bytes
    KeyPath,        // a registry path below HKLM: path
    ValueName,      // name
    Hex,            // hex digits: bytes
    Text,           // the rest of the line, blanks and all: text
    Dword,          // number
    DevicePath,     // \NAME: path
    PixelsPerInch,  // number, 1 to 10000
    WriteNumber,    // number: the nth write of the registry's storage
    StorageState,   // full or readonly: storage
    Bytes,          // number, 0 to 100000000: bytes of room
    ChangeNumber,   // number, 1 to 1000000: the nth change of the registry
    ChangeCount,    // count, 1 to 1000000: how many changes
    Row,            // number: a row of the host list
    ControlId,      // number
    FieldName,      // hostname or address: field
    ButtonName,     // button
    KeyName,        // a key with its modifiers: key
    Milliseconds,   // number, 0 to 600000
    Notches,        // number, -100 to 100 but 0: the wheel, away from the user
    ScrollPartName, // scroll
};

// One row of the command table.
struct Command {
    std::string_view word;
    Phase phase;
    std::array<Arg, 3> args; // Arg::None after the last
    int required;            // how many of them a line must give
    // Runs the step on a platform; an error text, empty when done.
    std::string (*run)(Backend &backend, const Step &step);
    bool readsBody = false; // the lines after it up to "end" are its body
    bool starts = false;    // start: the set-up ends, the program starts
    bool waits = false;     // wait: the program ends; nothing may act after it
};

enum class Field { HostName, Address };
enum class Button { Add, Remove, Import, About, Exit, Ok };
enum class Storage { Full, ReadOnly };
// The parts of the host list's scroll bar a scenario clicks; Top and
// Bottom drag the thumb past that end of its track.
enum class ScrollPart { Up, Down, PageUp, PageDown, Top, Bottom };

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
    const Command *command = nullptr;
    std::u16string path;        // registry path below HKLM, or device path
    std::u16string name;        // registry value name
    std::u16string text;        // typed text, REG_SZ text
    std::vector<uint8_t> bytes; // file contents, binary value, address bytes
    long number = 0;            // row, count, control id, pixels per inch, DWORD, notches
    long count = 1;             // how many (refuse)
    Field field = Field::HostName;
    Storage storage = Storage::Full;
    Button button = Button::Ok;
    ScrollPart scroll = ScrollPart::Down;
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

// The command table (commands.cpp), one row per command.
const Command *FindCommand(std::string_view word);

} // namespace wce::driver

#endif
