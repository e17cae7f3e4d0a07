/*
 * Carries out scenario steps and answers each with a string that is empty on success and otherwise
 * the error. Set-up steps go to the setup functions, input steps are planned in m_player, and
 * observations are printed to m_transcript. A second copy of the program is followed through
 * m_copyState: SecondCopy sets Running, and WaitForSecondCopy moves on to AwaitingForeground when
 * the copy exits and to None once NoteForeground has recorded a window. NoteEnded reports an error
 * if the program ends before that.
 */
#include "driver/linux_backend.h"

#include "device/clock.h"
#include "driver/device_setup.h"
#include "driver/observer.h"
#include "driver/program_windows.h"
#include "scenario/text.h"

#include <thread>

namespace wce::driver
{

namespace
{

// A second copy that starts, finds this one and ends takes well under a
// second; this bound only keeps a broken run from hanging for ever.
constexpr auto kSecondCopyPatience = std::chrono::seconds(60);
// The sleep in one WaitForSecondCopy call when nothing has changed, so that repeated calls do not
// keep the processor busy.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// Translates between the two conventions for errors: an empty optional becomes the empty string
// that stands for success here, and a message passes through unchanged.
std::string Done(const std::optional<std::string> &error)
{
    return error.value_or(std::string());
}

} // namespace

std::string LinuxBackend::MakeKey(const std::u16string &key)
{
    return Done(setup::MakeKey(key));
}

std::string LinuxBackend::SetBinary(const std::u16string &key, const std::u16string &name,
                                    const std::vector<uint8_t> &data)
{
    return Done(setup::SetBinary(key, name, data));
}

std::string LinuxBackend::SetString(const std::u16string &key, const std::u16string &name,
                                    const std::u16string &text)
{
    return Done(setup::SetString(key, name, text));
}

std::string LinuxBackend::SetDword(const std::u16string &key, const std::u16string &name,
                                   uint32_t value)
{
    return Done(setup::SetDword(key, name, value));
}

std::string LinuxBackend::PutFile(const std::u16string &devicePath,
                                  const std::vector<uint8_t> &bytes)
{
    return Done(setup::PutFile(devicePath, bytes));
}

std::string LinuxBackend::SetLogPixelsY(long pixelsPerInch)
{
    return Done(setup::SetLogPixelsY(pixelsPerInch));
}

std::string LinuxBackend::FailWriteAt(long write)
{
    setup::FailWriteAt(write);
    // Arming the fault gives no result to pass on, so the step itself succeeds.
    return {};
}

std::string LinuxBackend::SetStorage(Storage storage)
{
    setup::SetStorage(storage);
    return {};
}

std::string LinuxBackend::LeaveRoom(long bytes)
{
    setup::LeaveRoom(bytes);
    return {};
}

std::string LinuxBackend::RefuseChanges(long nth, long count)
{
    setup::RefuseChanges(nth, count);
    return {};
}

// The program starts when start-up has run the set-up and calls WinMain.
std::string LinuxBackend::Start()
{
    return {};
}

std::string LinuxBackend::Type(Field field, const std::u16string &text)
{
    // Success here means only that the input is planned. What goes wrong while it is played, such
    // as a field that does not get the focus, comes out of the player's FeedNext later.
    return Done(m_player.BeginType(field, text));
}

std::string LinuxBackend::Press(Button button)
{
    return Done(m_player.BeginPress(button));
}

std::string LinuxBackend::Key(const KeyChord &key)
{
    return Done(m_player.BeginKey(key));
}

std::string LinuxBackend::Tap(long row)
{
    return Done(m_player.BeginRow(row, InputPlayer::RowPart::Text));
}

std::string LinuxBackend::Tick(long row)
{
    return Done(m_player.BeginRow(row, InputPlayer::RowPart::CheckBox));
}

std::string LinuxBackend::Close()
{
    return Done(m_player.BeginClose());
}

std::string LinuxBackend::Answer()
{
    std::vector<std::string> lines;
    auto error = m_player.BeginAnswer(lines);
    // The lines are printed before the error is returned, so the transcript shows the message box
    // even if its OK button could not be used.
    for (const auto &line : lines)
        m_transcript.Print(line);
    return Done(error);
}

// The clock stands still in a scenario run (ScenarioSession): time passes
// only here, so no step depends on how fast the machine runs.
std::string LinuxBackend::LetTimePass(long milliseconds)
{
    // The value must not be negative: the cast would turn -1 into 4294967295 milliseconds.
    device::AdvanceClock(static_cast<uint32_t>(milliseconds));
    return {};
}

std::string LinuxBackend::Wheel(long notches)
{
    return Done(m_player.BeginWheel(notches));
}

std::string LinuxBackend::Scroll(ScrollPart part)
{
    return Done(m_player.BeginScroll(part));
}

std::string LinuxBackend::SecondCopy()
{
    // If the copy cannot be started, the state is left as it was and there is nothing to wait for.
    if (auto error = m_copy.Start())
        return *error;
    // A window noted earlier must not count as the answer to this copy, so it is forgotten before
    // the wait begins.
    m_foreground.reset();
    m_copyState = CopyState::Running;
    // One deadline covers both stages, the copy's exit and the foreground request after it; it is
    // not renewed in between.
    m_copyDeadline = std::chrono::steady_clock::now() + kSecondCopyPatience;
    return {};
}

// While the program runs, wait can only mean it will never end by itself.
std::string LinuxBackend::Wait()
{
    return m_ended ? std::string() : "the program is still running";
}

std::string LinuxBackend::Print(const Observation &seen)
{
    // Lines gathered before an observation failed are still printed; the error follows as the
    // step's result.
    for (const auto &line : seen.lines)
        m_transcript.Print(line);
    return Done(seen.error);
}

std::string LinuxBackend::Show()
{
    return Print(observe::Show());
}

std::string LinuxBackend::Registry()
{
    return Print(observe::Registry());
}

std::string LinuxBackend::Active()
{
    return Print(observe::Active());
}

std::string LinuxBackend::Focus()
{
    return Print(observe::Focus());
}

std::string LinuxBackend::LabelFont(long controlId)
{
    return Print(observe::LabelFont(controlId));
}

std::string LinuxBackend::Geometry()
{
    return Print(observe::Geometry());
}

std::string LinuxBackend::GdiObjects()
{
    return Print(observe::GdiObjects());
}

std::string LinuxBackend::View()
{
    return Print(observe::View());
}

std::string LinuxBackend::Messages()
{
    return Print(m_messages.Look());
}

std::string LinuxBackend::Lap()
{
    return Print(m_laps.Lap());
}

// Gives the program's loop a turn between looks, so it can serve the
// second copy's requests and pass on the foreground request.
bool LinuxBackend::WaitForSecondCopy(std::string *error)
{
    // True means call again. False means the wait is over: with *error set if it failed, or with
    // *error untouched if all went well, so the caller should pass in an empty string. The limit
    // is measured on the host's steady clock, as the device clock stands still during a scenario.
    if (std::chrono::steady_clock::now() > m_copyDeadline) {
        *error = m_copyState == CopyState::Running
                     ? "the second copy has not ended"
                     : "the second copy did not make this one the foreground window";
        return false;
    }
    if (m_copyState == CopyState::Running) {
        // Once the exit code is there, the call returns without sleeping, and the foreground
        // window is looked at on the next call.
        if (auto code = m_copy.Poll()) {
            m_transcript.Print("second copy exit " + std::to_string(*code));
            m_copyState = CopyState::AwaitingForeground;
            return true;
        }
    } else if (m_foreground) {
        // The request may arrive while the copy still runs. m_foreground keeps it until the exit
        // has been printed, so the transcript has the exit line first whichever happened first.
        m_transcript.Print("foreground " + Quote(*m_foreground));
        m_copyState = CopyState::None;
        return false;
    }
    std::this_thread::sleep_for(kPollInterval);
    return true;
}

void LinuxBackend::NoteForeground(HWND window)
{
    // The text is copied at once, so a later change of the caption does not alter what is printed.
    // A second call before the wait ends replaces the first text.
    m_foreground = WindowText(window);
}

std::string LinuxBackend::NoteEnded()
{
    // Set before the checks, so Wait finds the program ended even when an error about the second
    // copy is returned below.
    m_ended = true;
    if (m_copyState == CopyState::Running)
        return "the program ended while the second copy still ran";
    if (m_copyState == CopyState::AwaitingForeground)
        return "the program ended before the second copy made it the foreground window";
    return {};
}

} // namespace wce::driver
