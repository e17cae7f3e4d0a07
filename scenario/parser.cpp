// parser.cpp - reading a scenario file line by line through the command
// table (commands.cpp).
#include "scenario/scenario.h"

#include "scenario/text.h"

#include <algorithm>
#include <optional>

namespace wce::driver
{

namespace
{

struct NamedKey {
    std::string_view name;
    uint8_t virtualKey;
};

// Names are matched exactly, case included. Letters and digits are not listed, as ParseKey works
// out their codes itself.
constexpr NamedKey kKeys[] = {
    {"Enter", 0x0D},  {"Esc", 0x1B},       {"Tab", 0x09},    {"Space", 0x20},
    {"Up", 0x26},     {"Down", 0x28},      {"Left", 0x25},   {"Right", 0x27},
    {"Home", 0x24},   {"End", 0x23},       {"PageUp", 0x21}, {"PageDown", 0x22},
    {"Delete", 0x2E}, {"Backspace", 0x08}, {"F1", 0x70},     {"F4", 0x73},
};

// Used for one scenario and then dropped. Run goes over the source twice, first for its encoding
// and then for its meaning, and the second pass builds m_scenario step by step. NextLine is the
// only reader of lines, so m_offset and m_line stay in step even while ReadFileBody takes lines
// that ParseLine never sees.
class Parser
{
  public:
    explicit Parser(std::string_view source) : m_source(source) {}

    ParseResult Run();

  private:
    std::optional<std::string_view> NextLine();
    std::optional<ParseError> ParseLine(std::string_view line);
    std::optional<ParseError> ParseArgument(Arg kind, std::string_view arg, Step &step);
    std::optional<ParseError> ReadFileBody(Step &step);
    std::optional<ParseError> CheckOrder(const Step &step);
    std::optional<ParseError> ParsePlatforms(std::string_view line);
    // Reports the line read last, which is the wrong one once a body has been read; ReadFileBody
    // therefore builds its error itself.
    ParseError Error(std::string message) const { return {m_line, std::move(message)}; }

    // Not owned: the source must outlive the parser. The steps hold copies of their text, so the
    // finished scenario does not depend on it.
    std::string_view m_source;
    // Where the next line begins. After a last line without a line feed it is one more than the
    // source's size.
    size_t m_offset = 0;
    // The number of the line read last, counted from 1, and 0 before the first.
    int m_line = 0;
    Scenario m_scenario;
    // Set by CheckOrder at the start command; Run requires it at the end.
    bool m_started = false;
    bool m_waited = false;
};

// Modifiers may come in any order: "Ctrl+Shift+A" sets both flags and leaves "A". The rest must be
// one key, so "Ctrl+" alone, which leaves nothing, is unknown.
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
    // The virtual key codes of A to Z and 0 to 9 equal their ASCII codes. Small letters have to be
    // refused, as their ASCII codes belong to other keys: 'a' is 0x61, the code of a key on the
    // number pad.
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

std::optional<std::u16string> Wide(std::string_view text)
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

ParseResult ParseScenario(std::string_view source)
{
    return Parser(source).Run();
}

// Stops at the first error, so a scenario is returned only when every line of it was read.
ParseResult Parser::Run()
{
    // Checked before anything runs; plain ASCII lines (nearly all of a
    // file block) are UTF-8 without decoding them.
    for (int line = 1; auto text = NextLine(); ++line) {
        bool ascii = std::all_of(text->begin(), text->end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // Covers comments and file bodies too, which the second pass does not decode.
        if (!ascii && !DecodeUtf8(*text))
            return ParseError{line, "the line is not UTF-8 text"};
    }
    // The first pass has moved both to the end; without this the second would find no line and
    // report a missing start.
    m_offset = 0;
    m_line = 0;
    while (auto line = NextLine()) {
        if (auto error = ParseLine(*line))
            return *error;
    }
    // The error carries the number of the last line, or 0 for an empty source.
    if (!m_started)
        return ParseError{m_line, "no start line"};
    return m_scenario;
}

// Returns a view into the source without its line ending. A final line feed does not begin another
// line: "a\n" is one line, while "a\n\n" is two, the second empty.
std::optional<std::string_view> Parser::NextLine()
{
    if (m_offset >= m_source.size())
        return std::nullopt;
    size_t end = m_source.find('\n', m_offset);
    if (end == std::string_view::npos)
        end = m_source.size();
    std::string_view line = m_source.substr(m_offset, end - m_offset);
    m_offset = end + 1;
    ++m_line;
    // Files with CR LF line ends read the same as those with LF alone; only one CR is dropped.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// The platforms named replace what was set before, so "# platforms: linux" turns win32 off, and a
// second such line overrides the first. Blanks may be repeated here, unlike between the arguments
// of a command.
std::optional<ParseError> Parser::ParsePlatforms(std::string_view line)
{
    std::string_view rest = line.substr(std::string_view("# platforms:").size());
    m_scenario.onLinux = false;
    m_scenario.onWin32 = false;
    while (!rest.empty()) {
        if (rest.front() == ' ') {
            rest.remove_prefix(1);
            continue;
        }
        size_t end = rest.find(' ');
        // Without a further blank, end is npos and the word is all that remains.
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
    // Must come before the test for comments, which would skip this line for its '#'.
    if (line.starts_with("# platforms:"))
        return ParsePlatforms(line);
    if (line.empty() || line.front() == '#')
        return std::nullopt;
    // ReadFileBody consumes the end of a body, so one that arrives here closes nothing.
    if (line == "end")
        return Error("end without file");
    if (line.front() == ' ' || line.front() == '\t')
        return Error("a line starts with a blank");

    size_t wordEnd = line.find(' ');
    std::string_view word = line.substr(0, wordEnd);
    const Command *command = FindCommand(word);
    if (!command)
        return Error("unknown command " + Quoted(word));
    int most = 0;
    // Counts the kinds up to the first Arg::None, which fills the unused places of a row.
    while (most < static_cast<int>(command->args.size()) && command->args[most] != Arg::None)
        ++most;
    // A text as last argument takes the rest of the line as it stands, blanks included.
    bool textLast = most > 0 && command->args[most - 1] == Arg::Text;

    std::vector<std::string_view> args;
    std::string_view rest =
        wordEnd == std::string_view::npos ? std::string_view() : line.substr(wordEnd + 1);
    // Tells "start" from "start " with a blank after it: the rest is empty in both, but the second
    // has to be reported.
    bool hasRest = wordEnd != std::string_view::npos;
    while (hasRest) {
        // For regsz, with three arguments, this holds once two are read, so a text "two  words"
        // stays one argument with both its blanks. An empty text after the blank is accepted as
        // well.
        if (textLast && static_cast<int>(args.size()) == most - 1) {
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
    int given = static_cast<int>(args.size());
    // The message names a range only if some arguments are optional: regbin "takes 2 to 3
    // arguments", regkey "takes 1 argument".
    if (given < command->required || given > most)
        return Error(std::string(word) + " takes " +
                     (command->required == most
                          ? std::to_string(most)
                          : std::to_string(command->required) + " to " + std::to_string(most)) +
                     (most == 1 ? " argument" : " arguments"));

    Step step;
    // Taken before any body is read, so the step keeps the line of its command.
    step.line = m_line;
    step.echo = std::string(line);
    step.command = command;
    // Comes before the arguments are read, so a misplaced command is reported as such even when
    // its arguments are wrong too.
    if (auto error = CheckOrder(step))
        return error;
    // The order from left to right matters: HostName appends to the path that HostSet has put
    // there. Optional arguments that were not given leave their fields of the step as they were.
    for (size_t i = 0; i < args.size(); ++i) {
        if (auto error = ParseArgument(command->args[i], args[i], step))
            return error;
    }
    if (command->readsBody) {
        if (auto error = ReadFileBody(step))
            return error;
    }
    m_scenario.steps.push_back(std::move(step));
    return std::nullopt;
}

// Checks a step against the ones before it and records start and wait for those after it. It must
// be called once for each step, in the order of the file.
std::optional<ParseError> Parser::CheckOrder(const Step &step)
{
    // Handled before the phases, because start is itself in the phase WhileRunning and would be
    // refused for want of a start.
    if (step.command->starts) {
        if (m_started)
            return Error("a second start");
        m_started = true;
        return std::nullopt;
    }
    Phase phase = step.command->phase;
    std::string word(step.command->word);
    if (phase == Phase::SetUpOnly && m_started)
        return Error(word + " must come before start");
    if (phase == Phase::WhileRunning && !m_started)
        return Error(word + " needs the program: put it after start");
    // Refuses a second wait too. Commands allowed at any time, such as registry, may still follow.
    if (phase == Phase::WhileRunning && m_waited)
        return Error(word + " after wait: the program has ended");
    if (step.command->waits)
        m_waited = true;
    return std::nullopt;
}

// Reads one argument into the field of the step that its kind belongs to. Several kinds share a
// field, number above all, so a command can't take two of those.
std::optional<ParseError> Parser::ParseArgument(Arg kind, std::string_view arg, Step &step)
{
    auto wide = [&](std::u16string &out) -> std::optional<ParseError> {
        auto decoded = Wide(arg);
        if (!decoded)
            return Error("not UTF-8");
        out = *decoded;
        return std::nullopt;
    };
    // For numbers from 0 to max; callers for which 0 makes no sense test for it afterwards.
    auto count = [&](long max, const char *what) -> std::optional<ParseError> {
        auto value = ParseCount(arg, max);
        if (!value)
            return Error(std::string(what) + " " + Quoted(arg) + " is not a number from 0 to " +
                         std::to_string(max));
        step.number = *value;
        return std::nullopt;
    };

    switch (kind) {
    case Arg::None:
        return std::nullopt;
    case Arg::HostSet:
        if (arg != "Hosts" && arg != "HostsInactive")
            return Error("the set is Hosts or HostsInactive, not " + Quoted(arg));
        // Wide can't fail here, since the argument is one of two plain ASCII words.
        step.path = u"Comm\\Tcpip\\" + *Wide(arg);
        return std::nullopt;
    case Arg::HostName: {
        std::u16string host;
        if (auto e = wide(host))
            return e;
        // With HostSet read before, "reg Hosts alpha" and an address give the key
        // Comm\Tcpip\Hosts\alpha; the value's name is fixed.
        step.path += u"\\" + host;
        step.name = u"ipaddr";
        return std::nullopt;
    }
    case Arg::Address: {
        auto address = ParseDottedAddress(arg);
        if (!address)
            return Error(Quoted(arg) + " is not a dotted address");
        step.bytes = *address;
        return std::nullopt;
    }
    case Arg::KeyPath:
        return wide(step.path);
    case Arg::ValueName:
        return wide(step.name);
    case Arg::Text:
        return wide(step.text);
    case Arg::Hex: {
        auto bytes = ParseHexBytes(arg);
        if (!bytes)
            return Error(Quoted(arg) + " is not an even number of hex digits");
        step.bytes = *bytes;
        return std::nullopt;
    }
    case Arg::Dword:
        // The limit lies below 2 to the power 32, so the conversion to uint32_t in the command's
        // row loses nothing.
        return count(999999999, "value");
    case Arg::DevicePath:
        // The size test refuses a lone backslash, which names no file.
        if (arg.size() < 2 || arg.front() != '\\')
            return Error("a device path starts with \\ and names a file");
        return wide(step.path);
    case Arg::PixelsPerInch:
        if (auto e = count(10000, "pixels per inch"))
            return e;
        if (step.number == 0)
            return Error("pixels per inch must be positive");
        return std::nullopt;
    case Arg::WriteNumber:
        return count(1000000, "write");
    case Arg::Bytes:
        return count(100000000, "bytes");
    case Arg::ChangeNumber:
        if (auto e = count(1000000, "change"))
            return e;
        if (step.number == 0)
            return Error("changes count from 1");
        return std::nullopt;
    case Arg::ChangeCount: {
        // Does not go through count, which would overwrite the change number just stored in
        // step.number.
        auto changes = ParseCount(arg, 1000000);
        if (!changes || *changes == 0)
            return Error("a count of changes " + Quoted(arg) +
                         " is not a number from 1 to 1000000");
        step.count = *changes;
        return std::nullopt;
    }
    case Arg::StorageState:
        if (arg == "full")
            step.storage = Storage::Full;
        else if (arg == "readonly")
            step.storage = Storage::ReadOnly;
        else
            return Error("the storage is full or readonly, not " + Quoted(arg));
        return std::nullopt;
    case Arg::Row:
        return count(1000000, "row");
    case Arg::ControlId:
        return count(65535, "control id");
    case Arg::Milliseconds:
        return count(600000, "milliseconds");
    case Arg::Notches: {
        // The sign is taken off before the number is read and put back after: "-3" is read as 3
        // and stored as -3. Zero is refused with either sign.
        bool towards = !arg.empty() && arg.front() == '-';
        auto notches = ParseCount(arg.substr(towards ? 1 : 0), 100);
        if (!notches || *notches == 0)
            return Error("notches " + Quoted(arg) +
                         " is not a number from 1 to 100 (away from the user) or -1 to -100");
        step.number = towards ? -*notches : *notches;
        return std::nullopt;
    }
    case Arg::ScrollPartName: {
        static constexpr std::pair<std::string_view, ScrollPart> kParts[] = {
            {"up", ScrollPart::Up},         {"down", ScrollPart::Down},
            {"pageup", ScrollPart::PageUp}, {"pagedown", ScrollPart::PageDown},
            {"top", ScrollPart::Top},       {"bottom", ScrollPart::Bottom}};
        for (const auto &[word, part] : kParts) {
            if (arg == word) {
                step.scroll = part;
                return std::nullopt;
            }
        }
        return Error("the scroll bar part is up, down, pageup, pagedown, top or bottom, not " +
                     Quoted(arg));
    }
    case Arg::FieldName:
        if (arg == "hostname")
            step.field = Field::HostName;
        else if (arg == "address")
            step.field = Field::Address;
        else
            return Error("the field is hostname or address, not " + Quoted(arg));
        return std::nullopt;
    case Arg::ButtonName: {
        static constexpr std::pair<std::string_view, Button> kButtons[] = {
            {"add", Button::Add},     {"remove", Button::Remove}, {"import", Button::Import},
            {"about", Button::About}, {"exit", Button::Exit},     {"ok", Button::Ok},
        };
        for (const auto &[name, button] : kButtons) {
            if (arg == name) {
                step.button = button;
                return std::nullopt;
            }
        }
        return Error("unknown button " + Quoted(arg));
    }
    case Arg::KeyName: {
        auto chord = ParseKey(arg);
        if (!chord)
            return Error("unknown key " + Quoted(arg));
        step.key = *chord;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Takes the lines up to "end" as the file's content, with no meaning given to comments or commands
// among them. An "end" right after the command gives an empty file.
std::optional<ParseError> Parser::ReadFileBody(Step &step)
{
    // An unfinished body runs to the end of the source, so the error points back to the line of
    // the command.
    int fileLine = m_line;
    // Room for the rest of the scenario at most, taken at once; what the
    // body does not use is never touched.
    step.bytes.clear();
    // The offset may be one past the size, and the subtraction would then wrap round to a huge
    // number; min keeps it at zero or above.
    step.bytes.reserve(m_source.size() - std::min(m_offset, m_source.size()));
    while (auto line = NextLine()) {
        // Only a line that is exactly "end" closes the body, so content can't include such a line,
        // though " end" with a blank is fine.
        if (*line == "end")
            return std::nullopt;
        step.bytes.insert(step.bytes.end(), line->begin(), line->end());
        // Each line gets a line feed whatever ending it had: "a" and "b" with CR LF become
        // "a\nb\n". Content that needs other line ends, or none, can be given with filehex.
        step.bytes.push_back('\n');
    }
    return ParseError{fileLine, "file without end"};
}

} // namespace wce::driver
