/*
 * commands.cpp - the table of the scenario language's commands: how each
 * line is read and which method of the platform's Backend runs it.  A new
 * command is one row here and one method of Backend, implemented by each
 * driver (tests/scenarios/README.md).
 */
#include "scenario/backend.h"

namespace wce::driver
{

namespace
{

using A = Arg;
using B = Backend;
using S = Step;

// Each row gives the word, the phase it is allowed in, the kinds of its arguments in order, how
// many of them are required, and the call that runs it. The arguments fill fields of the Step and
// the lambda reads the same fields back, so the two must agree. For reg, HostSet and HostName
// build the path and set the value name, Address fills the bytes, and SetBinary gets all three.
// The optional flags at the end mark, in order, a command with a body (file), the one that starts
// the program, and the one that waits for its end.
constexpr Command Commands[] = {
    // Set-up.
    {"reg",
     Phase::Anytime,
     {A::HostSet, A::HostName, A::Address},
     3,
     [](B &b, const S &s) { return b.SetBinary(s.path, s.name, s.bytes); }},
    {"regkey", Phase::Anytime, {A::KeyPath}, 1, [](B &b, const S &s) { return b.MakeKey(s.path); }},
    {"regbin",
     Phase::Anytime,
     {A::KeyPath, A::ValueName, A::Hex},
     2,
     [](B &b, const S &s) { return b.SetBinary(s.path, s.name, s.bytes); }},
    {"regsz",
     Phase::Anytime,
     {A::KeyPath, A::ValueName, A::Text},
     3,
     [](B &b, const S &s) { return b.SetString(s.path, s.name, s.text); }},
    {"regdword",
     Phase::Anytime,
     {A::KeyPath, A::ValueName, A::Dword},
     3,
     [](B &b, const S &s) { return b.SetDword(s.path, s.name, static_cast<uint32_t>(s.number)); }},
    {"file",
     Phase::Anytime,
     {A::DevicePath},
     1,
     [](B &b, const S &s) { return b.PutFile(s.path, s.bytes); },
     true},
    {"filehex",
     Phase::Anytime,
     {A::DevicePath, A::Hex},
     1,
     [](B &b, const S &s) { return b.PutFile(s.path, s.bytes); }},
    {"logpixelsy",
     Phase::SetUpOnly,
     {A::PixelsPerInch},
     1,
     [](B &b, const S &s) { return b.SetLogPixelsY(s.number); }},
    {"failwrite",
     Phase::Anytime,
     {A::WriteNumber},
     1,
     [](B &b, const S &s) { return b.FailWriteAt(s.number); }},
    {"storage",
     Phase::Anytime,
     {A::StorageState},
     1,
     [](B &b, const S &s) { return b.SetStorage(s.storage); }},
    {"room", Phase::Anytime, {A::Bytes}, 1, [](B &b, const S &s) { return b.LeaveRoom(s.number); }},
    {"refuse",
     Phase::Anytime,
     {A::ChangeNumber, A::ChangeCount},
     1,
     [](B &b, const S &s) { return b.RefuseChanges(s.number, s.count); }},
    {"start", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Start(); }, false, true},
    // Actions.
    {"type",
     Phase::WhileRunning,
     {A::FieldName, A::Text},
     1,
     [](B &b, const S &s) { return b.Type(s.field, s.text); }},
    {"press",
     Phase::WhileRunning,
     {A::ButtonName},
     1,
     [](B &b, const S &s) { return b.Press(s.button); }},
    {"key", Phase::WhileRunning, {A::KeyName}, 1, [](B &b, const S &s) { return b.Key(s.key); }},
    {"tap", Phase::WhileRunning, {A::Row}, 1, [](B &b, const S &s) { return b.Tap(s.number); }},
    {"tick", Phase::WhileRunning, {A::Row}, 1, [](B &b, const S &s) { return b.Tick(s.number); }},
    {"close", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Close(); }},
    {"answer", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Answer(); }},
    {"clock",
     Phase::WhileRunning,
     {A::Milliseconds},
     1,
     [](B &b, const S &s) { return b.LetTimePass(s.number); }},
    {"wheel",
     Phase::WhileRunning,
     {A::Notches},
     1,
     [](B &b, const S &s) { return b.Wheel(s.number); }},
    {"scroll",
     Phase::WhileRunning,
     {A::ScrollPartName},
     1,
     [](B &b, const S &s) { return b.Scroll(s.scroll); }},
    {"secondcopy", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.SecondCopy(); }},
    {"wait",
     Phase::WhileRunning,
     {},
     0,
     [](B &b, const S &) { return b.Wait(); },
     false,
     false,
     true},
    // Observations.
    {"show", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Show(); }},
    {"registry", Phase::Anytime, {}, 0, [](B &b, const S &) { return b.Registry(); }},
    {"active", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Active(); }},
    {"focus", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Focus(); }},
    {"labelfont",
     Phase::WhileRunning,
     {A::ControlId},
     1,
     [](B &b, const S &s) { return b.LabelFont(s.number); }},
    {"geometry", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Geometry(); }},
    {"gdiobjects", Phase::Anytime, {}, 0, [](B &b, const S &) { return b.GdiObjects(); }},
    {"view", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.View(); }},
    {"messages", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Messages(); }},
    {"lap", Phase::WhileRunning, {}, 0, [](B &b, const S &) { return b.Lap(); }},
};

} // namespace

// Compares whole words, case included, so "reg" never matches "regkey". The pointer goes into a
// table that lives as long as the program, so a Step can keep it without owning it.
const Command *FindCommand(std::string_view word)
{
    for (const Command &command : Commands) {
        if (command.word == word)
            return &command;
    }
    // Null is an ordinary answer here: the parser turns it into its "unknown command" error.
    return nullptr;
}

// The order of commands within the scenario was checked by Parser::CheckOrder, so a step that
// comes before the start is not looked for here. Only the program's actual state, which the parser
// can't know, is tested.
std::string RunStep(const Step &step, Backend &backend, Program program)
{
    // The step must come from the parser, which sets the command before it stores a step; a null
    // command is not tested for.
    const Command &command = *step.command;
    // A program may end earlier than the scenario says, for example after a close, and then an
    // action or a look at its windows has nothing to work on. A wait is let through because the
    // end is what it waits for, and commands of Phase::Anytime, such as registry, still run.
    if (program == Program::Ended && command.phase == Phase::WhileRunning && !command.waits)
        return "the program has ended";
    // The backend's own error text is passed on unchanged, empty when the step was done.
    return command.run(backend, step);
}

} // namespace wce::driver
