/*
 * Turns the text of a scenario into a list of steps, or into the first error with its line number;
 * no step is carried out here. Run goes through the source twice, once to check the encoding and
 * once to parse. In the second pass ParseLine finds the command in kCommands, splits the
 * arguments, has CheckOrder judge its place around start and wait, and lets ParseArguments fill
 * the Step. A file block is then read on from the same position, so its lines are never taken for
 * commands.
 */
#include "driver/scenario.h"

#include "driver/text.h"

#include <algorithm>
#include <optional>

namespace wce::driver
{

namespace
{

// ParseLine enforces the two bounds before ParseArguments runs, which is why the latter may index
// the first minArgs arguments unchecked. An argument beyond minArgs may be missing and must be
// tested for.
struct CommandInfo {
    std::string_view word;
    Command command;
    int minArgs;
    int maxArgs;
    bool verbatimLast; // the last argument runs to the end of the line
};

// A new command needs a row here, a case in ParseArguments if it takes arguments, and an entry in
// PhaseOf unless it is allowed only while the program runs. Words are matched exactly, with case.
constexpr CommandInfo kCommands[] = {
    {"reg", Command::Reg, 3, 3, false},
    {"regkey", Command::RegKey, 1, 1, false},
    {"regbin", Command::RegBin, 2, 3, false},
    {"regsz", Command::RegSz, 3, 3, true},
    {"regdword", Command::RegDword, 3, 3, false},
    {"file", Command::File, 1, 1, false},
    {"filehex", Command::FileHex, 1, 2, false},
    {"logpixelsy", Command::LogPixelsY, 1, 1, false},
    {"failwrite", Command::FailWrite, 1, 1, false},
    {"start", Command::Start, 0, 0, false},
    {"type", Command::Type, 2, 2, true},
    {"press", Command::Press, 1, 1, false},
    {"key", Command::Key, 1, 1, false},
    {"tap", Command::Tap, 1, 1, false},
    {"tick", Command::Tick, 1, 1, false},
    {"close", Command::Close, 0, 0, false},
    {"answer", Command::Answer, 0, 0, false},
    {"secondcopy", Command::SecondCopy, 0, 0, false},
    {"wait", Command::Wait, 0, 0, false},
    {"show", Command::Show, 0, 0, false},
    {"registry", Command::Registry, 0, 0, false},
    {"active", Command::Active, 0, 0, false},
    {"focus", Command::Focus, 0, 0, false},
    {"labelfont", Command::LabelFont, 1, 1, false},
    {"gdiobjects", Command::GdiObjects, 0, 0, false},
};

struct NamedKey {
    std::string_view name;
    uint8_t virtualKey;
};

// Letters and digits are not listed, since ParseKey derives their codes from the character itself.
constexpr NamedKey kKeys[] = {
    {"Enter", 0x0D},  {"Esc", 0x1B},       {"Tab", 0x09},    {"Space", 0x20},
    {"Up", 0x26},     {"Down", 0x28},      {"Left", 0x25},   {"Right", 0x27},
    {"Home", 0x24},   {"End", 0x23},       {"PageUp", 0x21}, {"PageDown", 0x22},
    {"Delete", 0x2E}, {"Backspace", 0x08}, {"F1", 0x70},     {"F4", 0x73},
};

// Serves for one Run. It holds only a view of the source, so the text must stay alive until Run
// returns.
class Parser
{
  public:
    explicit Parser(std::string_view source) : m_source(source) {}

    ParseResult Run();

  private:
    std::optional<std::string_view> NextLine();
    std::optional<ParseError> ParseLine(std::string_view line);
    std::optional<ParseError> ParseArguments(Step &step, const std::vector<std::string_view> &args);
    std::optional<ParseError> ReadFileBody(Step &step);
    std::optional<ParseError> CheckOrder(const Step &step);
    std::optional<ParseError> ParsePlatforms(std::string_view line);
    ParseError Error(std::string message) const { return {m_line, std::move(message)}; }

    std::string_view m_source;
    // Start of the next unread line; it can end up one past the end of the source.
    size_t m_offset = 0;
    // Number of the line read last, 0 before the first; Error stamps it on its messages.
    int m_line = 0;
    Scenario m_scenario;
    // Set by CheckOrder at start and at wait; together with m_waited it tells whether a command
    // finds the program running.
    bool m_started = false;
    bool m_waited = false;
};

// Strips modifiers in whatever order they come, then looks at the one key left. "Ctrl+Shift+A"
// sets control and shift and leaves "A", which becomes 0x41. "Ctrl+" alone leaves nothing and is
// refused.
std::optional<KeyChord> ParseKey(std::string_view text)
{
    KeyChord chord;
    for (;;) {
        if (text.starts_with("Shift+")) {
            chord.shift = true;
            text.remove_prefix(6);
        } else if (text.starts_with("Ctrl+")) {
            chord.control = true;
            text.remove_prefix(5);
        } else if (text.starts_with("Alt+")) {
            chord.alt = true;
            text.remove_prefix(4);
        } else {
            break;
        }
    }
    // Only capitals are accepted, so "a" is an unknown key. For A to Z and 0 to 9 the virtual-key
    // code equals the ASCII code, so the character can be used directly.
    if (text.size() == 1 &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9'))) {
        chord.virtualKey = static_cast<uint8_t>(text[0]);
        return chord;
    }
    for (const auto &key : kKeys) {
        if (key.name == text) {
            chord.virtualKey = key.virtualKey;
            return chord;
        }
    }
    return std::nullopt;
}

std::optional<std::wstring> Wide(std::string_view text)
{
    return DecodeUtf8(text);
}

// A word of the scenario in double quotes, for messages.
std::string Quoted(std::string_view word)
{
    std::string out;
    out.reserve(word.size() + 2);
    out += '"';
    out.append(word);
    out += '"';
    return out;
}

} // namespace

// Says where a command may stand. Anytime covers the time before start and after wait as well, so
// a scenario can still print the registry once the program has ended.
Phase PhaseOf(Command command)
{
    switch (command) {
    case Command::LogPixelsY:
        return Phase::SetUpOnly;
    case Command::Reg:
    case Command::RegKey:
    case Command::RegBin:
    case Command::RegSz:
    case Command::RegDword:
    case Command::File:
    case Command::FileHex:
    case Command::FailWrite:
    case Command::Registry:
    case Command::GdiObjects:
        return Phase::Anytime;
    // Start lands here too, but CheckOrder deals with it before it asks for a phase.
    default:
        return Phase::WhileRunning;
    }
}

// A new command that only reports has to be added by hand, as anything not listed counts as no
// observation.
bool IsObservation(Command command)
{
    switch (command) {
    case Command::Show:
    case Command::Registry:
    case Command::Active:
    case Command::Focus:
    case Command::LabelFont:
    case Command::GdiObjects:
        return true;
    default:
        return false;
    }
}

ParseResult ParseScenario(std::string_view source)
{
    return Parser(source).Run();
}

ParseResult Parser::Run()
{
    // Checked before anything runs; plain ASCII lines (nearly all of a
    // file block) are UTF-8 without decoding them.
    for (int line = 1; auto text = NextLine(); ++line) {
        bool ascii = std::all_of(text->begin(), text->end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii && !DecodeUtf8(*text))
            return ParseError{line, "the line is not UTF-8 text"};
    }
    // Both go back together, because NextLine moved them in the first pass; otherwise the second
    // would find no lines or number them wrongly.
    m_offset = 0;
    m_line = 0;
    while (auto line = NextLine()) {
        if (auto error = ParseLine(*line))
            return *error;
    }
    if (!m_started)
        return ParseError{m_line, "no start line"};
    return m_scenario;
}

// Yields lines without their ending, "\n" or "\r\n" alike. A newline at the very end adds no empty
// line: after "a\n" the offset is 2, the size of the source, and reading stops.
std::optional<std::string_view> Parser::NextLine()
{
    if (m_offset >= m_source.size())
        return std::nullopt;
    size_t end = m_source.find('\n', m_offset);
    if (end == std::string_view::npos)
        end = m_source.size();
    std::string_view line = m_source.substr(m_offset, end - m_offset);
    // Without a final newline this steps one past the size, which is why the test at the top is >=
    // and not ==.
    m_offset = end + 1;
    ++m_line;
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

std::optional<ParseError> Parser::ParsePlatforms(std::string_view line)
{
    std::string_view rest = line.substr(std::string_view("# platforms:").size());
    // Cleared first, so the line states the whole set; a later platforms line replaces an earlier
    // one instead of adding to it.
    m_scenario.onLinux = false;
    m_scenario.onWin32 = false;
    while (!rest.empty()) {
        if (rest.front() == ' ') {
            rest.remove_prefix(1);
            continue;
        }
        size_t end = rest.find(' ');
        // For the last word end is npos, and substr then takes all that is left. Removing only the
        // word leaves the blank for the next round, so extra blanks do no harm here.
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(word.size());
        if (word == "linux")
            m_scenario.onLinux = true;
        else if (word == "win32")
            m_scenario.onWin32 = true;
        else
            return Error("unknown platform " + Quoted(word));
    }
    if (!m_scenario.onLinux && !m_scenario.onWin32)
        return Error("no platform named");
    return std::nullopt;
}

std::optional<ParseError> Parser::ParseLine(std::string_view line)
{
    // Has to come before the test for comments, since this line starts with # as well.
    if (line.starts_with("# platforms:"))
        return ParsePlatforms(line);
    if (line.empty() || line.front() == '#')
        return std::nullopt;
    // ReadFileBody takes the end that closes a block, so one that arrives here belongs to no file.
    if (line == "end")
        return Error("end without file");
    if (line.front() == ' ' || line.front() == '\t')
        return Error("a line starts with a blank");

    size_t wordEnd = line.find(' ');
    std::string_view word = line.substr(0, wordEnd);
    const CommandInfo *info = nullptr;
    for (const auto &candidate : kCommands) {
        if (candidate.word == word)
            info = &candidate;
    }
    if (!info)
        return Error("unknown command " + Quoted(word));

    std::vector<std::string_view> args;
    std::string_view rest =
        wordEnd == std::string_view::npos ? std::string_view() : line.substr(wordEnd + 1);
    // Tells "show" from "show ": the second enters the loop with an empty rest and is refused for
    // its trailing blank.
    bool hasRest = wordEnd != std::string_view::npos;
    while (hasRest) {
        // The last argument is taken whole, blanks included: "type hostname a  b" gives "hostname"
        // and "a  b". For regsz a blank after the name gives an empty text, while leaving that
        // blank out is one argument too few.
        if (info->verbatimLast && static_cast<int>(args.size()) == info->maxArgs - 1) {
            args.push_back(rest);
            break;
        }
        size_t end = rest.find(' ');
        std::string_view arg = rest.substr(0, end);
        if (arg.empty())
            return Error("two blanks in a row, or a blank at the end of the line");
        args.push_back(arg);
        if (end == std::string_view::npos)
            break;
        rest = rest.substr(end + 1);
    }
    // "type hostname" types nothing, as "type hostname " does.
    if (info->verbatimLast && static_cast<int>(args.size()) == info->maxArgs - 1 &&
        info->command == Command::Type)
        args.push_back({});
    // Must stay ahead of ParseArguments, which relies on the count. The message follows the table,
    // as in "regbin takes 2 to 3 arguments".
    if (static_cast<int>(args.size()) < info->minArgs ||
        static_cast<int>(args.size()) > info->maxArgs)
        return Error(std::string(word) + " takes " +
                     (info->minArgs == info->maxArgs ? std::to_string(info->minArgs)
                                                     : std::to_string(info->minArgs) + " to " +
                                                           std::to_string(info->maxArgs)) +
                     (info->maxArgs == 1 ? " argument" : " arguments"));

    Step step;
    step.line = m_line;
    step.echo = std::string(line);
    step.command = info->command;
    // Order is judged before the arguments, so a command in the wrong place is reported as such
    // even if its arguments are wrong too.
    if (auto error = CheckOrder(step))
        return error;
    if (auto error = ParseArguments(step, args))
        return error;
    // Comes last because it reads on through the source; step.line already holds the line of the
    // file command.
    if (step.command == Command::File) {
        if (auto error = ReadFileBody(step))
            return error;
    }
    m_scenario.steps.push_back(std::move(step));
    return std::nullopt;
}

// Not a mere test: it also records start and wait, so it must run once for each step, in the order
// of the source.
std::optional<ParseError> Parser::CheckOrder(const Step &step)
{
    if (step.command == Command::Start) {
        if (m_started)
            return Error("a second start");
        m_started = true;
        return std::nullopt;
    }
    Phase phase = PhaseOf(step.command);
    if (phase == Phase::SetUpOnly && m_started)
        return Error(step.echo.substr(0, step.echo.find(' ')) + " must come before start");
    if (phase == Phase::WhileRunning && !m_started)
        return Error(step.echo.substr(0, step.echo.find(' ')) +
                     " needs the program: put it after start");
    // Catches a second wait as well, since wait itself needs the running program.
    if (phase == Phase::WhileRunning && m_waited)
        return Error(step.echo.substr(0, step.echo.find(' ')) +
                     " after wait: the program has ended");
    // Recorded after the tests above, or the first wait would refuse itself.
    if (step.command == Command::Wait)
        m_waited = true;
    return std::nullopt;
}

// Fills the fields of the step that its command uses and leaves the others at their defaults. The
// helpers return an error or write their result, so each case stops at the first argument that
// fails.
std::optional<ParseError> Parser::ParseArguments(Step &step,
                                                 const std::vector<std::string_view> &args)
{
    // Run has already checked the whole line, and cutting at blanks cannot split a UTF-8 sequence,
    // so a failure here is not expected.
    auto wideArg = [&](size_t i, std::wstring &out) -> std::optional<ParseError> {
        auto wide = Wide(args[i]);
        if (!wide)
            return Error("not UTF-8");
        out = *wide;
        return std::nullopt;
    };
    // Accepts 0 to max and stores the value in step.number; `what` only words the message, as in:
    // row "x" is not a number from 0 to 1000000.
    auto countArg = [&](size_t i, long max, const char *what) -> std::optional<ParseError> {
        auto value = ParseCount(args[i], max);
        if (!value)
            return Error(std::string(what) + " " + Quoted(args[i]) + " is not a number from 0 to " +
                         std::to_string(max));
        step.number = *value;
        return std::nullopt;
    };
    auto devicePath = [&](size_t i) -> std::optional<ParseError> {
        // The length test refuses a lone backslash, which would name no file.
        if (args[i].size() < 2 || args[i].front() != '\\')
            return Error("a device path starts with \\ and names a file");
        return wideArg(i, step.path);
    };
    auto hexArg = [&](size_t i) -> std::optional<ParseError> {
        // The hex digits are optional for both commands that use this; without them step.bytes
        // stays as it was and the step is still accepted.
        if (i >= args.size())
            return std::nullopt;
        auto bytes = ParseHexBytes(args[i]);
        if (!bytes)
            return Error(Quoted(args[i]) + " is not an even number of hex digits");
        step.bytes = *bytes;
        return std::nullopt;
    };

    switch (step.command) {
    // Shorthand for a registry value: set Hosts and host box become the key Comm\Tcpip\Hosts\box
    // with the value ipaddr, whose bytes are the parsed address.
    case Command::Reg: {
        if (args[0] != "Hosts" && args[0] != "HostsInactive")
            return Error("the set is Hosts or HostsInactive, not " + Quoted(args[0]));
        auto address = ParseDottedAddress(args[2]);
        if (!address)
            return Error(Quoted(args[2]) + " is not a dotted address");
        step.bytes = *address;
        std::wstring set, host;
        if (auto e = wideArg(0, set))
            return e;
        if (auto e = wideArg(1, host))
            return e;
        step.path = L"Comm\\Tcpip\\" + set + L"\\" + host;
        step.name = L"ipaddr";
        return std::nullopt;
    }
    case Command::RegKey:
        return wideArg(0, step.path);
    case Command::RegBin:
        if (auto e = wideArg(0, step.path))
            return e;
        if (auto e = wideArg(1, step.name))
            return e;
        return hexArg(2);
    case Command::RegSz:
        if (auto e = wideArg(0, step.path))
            return e;
        if (auto e = wideArg(1, step.name))
            return e;
        return wideArg(2, step.text);
    case Command::RegDword:
        if (auto e = wideArg(0, step.path))
            return e;
        if (auto e = wideArg(1, step.name))
            return e;
        return countArg(2, 999999999, "value");
    case Command::File:
        return devicePath(0);
    case Command::FileHex:
        if (auto e = devicePath(0))
            return e;
        return hexArg(1);
    case Command::LogPixelsY:
        if (auto e = countArg(0, 10000, "pixels per inch"))
            return e;
        // countArg lets 0 through, so it has to be refused separately.
        if (step.number == 0)
            return Error("pixels per inch must be positive");
        return std::nullopt;
    case Command::FailWrite:
        return countArg(0, 1000000, "write");
    case Command::Type:
        if (args[0] == "hostname")
            step.field = Field::HostName;
        else if (args[0] == "address")
            step.field = Field::Address;
        else
            return Error("the field is hostname or address, not " + Quoted(args[0]));
        // May be empty: ParseLine supplies an empty text when nothing follows the field.
        return wideArg(1, step.text);
    case Command::Press: {
        static constexpr std::pair<std::string_view, Button> kButtons[] = {
            {"add", Button::Add},     {"remove", Button::Remove}, {"import", Button::Import},
            {"about", Button::About}, {"exit", Button::Exit},     {"ok", Button::Ok},
        };
        for (const auto &[name, button] : kButtons) {
            if (args[0] == name) {
                step.button = button;
                return std::nullopt;
            }
        }
        return Error("unknown button " + Quoted(args[0]));
    }
    case Command::Key: {
        auto chord = ParseKey(args[0]);
        if (!chord)
            return Error("unknown key " + Quoted(args[0]));
        step.key = *chord;
        return std::nullopt;
    }
    case Command::Tap:
    case Command::Tick:
        // Only the range is checked; whether the list has such a row is not known until the step
        // runs.
        return countArg(0, 1000000, "row");
    case Command::LabelFont:
        return countArg(0, 65535, "control id");
    // The rest take no arguments, which ParseLine has made sure of by the count.
    default:
        return std::nullopt;
    }
}

// Collects the lines up to "end" as they stand, so lines with # or leading blanks are content.
// Each gets a single "\n", whatever ending it had: "a" and "b" become the four bytes "a\nb\n". An
// "end" straight away gives an empty file.
std::optional<ParseError> Parser::ReadFileBody(Step &step)
{
    // Kept because m_line will be at the last line of the source when the end is missing, and the
    // error should point at the file command.
    int fileLine = m_line;
    std::string body;
    while (auto line = NextLine()) {
        if (*line == "end") {
            step.bytes.assign(body.begin(), body.end());
            return std::nullopt;
        }
        body.append(*line);
        body += '\n';
    }
    return ParseError{fileLine, "file without end"};
}

} // namespace wce::driver
