/*
 * linux_backend.h - the scenario language's commands carried out on the
 * layer, from inside the program's process: set-up through the registry
 * API and the device's store, actions planned as input for the
 * InputPlayer, observations read through the public API.
 *
 * An action only plans its input; the session feeds it one event per
 * wait of the program's loop.  A second copy is started here and waited
 * for by the session in the same way (WaitForSecondCopy).
 */
#ifndef WCE_DRIVER_LINUX_BACKEND_H
#define WCE_DRIVER_LINUX_BACKEND_H

#include "driver/input_player.h"
#include "driver/observer.h"
#include "driver/second_copy.h"
#include "driver/step_meter.h"
#include "scenario/backend.h"
#include "scenario/transcript.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace wce::driver
{

class LinuxBackend final : public Backend
{
  public:
    explicit LinuxBackend(Transcript &transcript) : m_transcript(transcript) {}

    std::string MakeKey(const std::u16string &key) override;
    std::string SetBinary(const std::u16string &key, const std::u16string &name,
                          const std::vector<uint8_t> &data) override;
    std::string SetString(const std::u16string &key, const std::u16string &name,
                          const std::u16string &text) override;
    std::string SetDword(const std::u16string &key, const std::u16string &name,
                         uint32_t value) override;
    std::string PutFile(const std::u16string &devicePath,
                        const std::vector<uint8_t> &bytes) override;
    std::string SetLogPixelsY(long pixelsPerInch) override;
    std::string FailWriteAt(long write) override;
    std::string SetStorage(Storage storage) override;
    std::string LeaveRoom(long bytes) override;
    std::string RefuseChanges(long nth, long count) override;

    std::string Start() override;
    std::string Type(Field field, const std::u16string &text) override;
    std::string Press(Button button) override;
    std::string Key(const KeyChord &key) override;
    std::string Tap(long row) override;
    std::string Tick(long row) override;
    std::string Close() override;
    std::string Answer() override;
    std::string LetTimePass(long milliseconds) override;
    std::string Wheel(long notches) override;
    std::string Scroll(ScrollPart part) override;
    std::string SecondCopy() override;
    std::string Wait() override;

    std::string Show() override;
    std::string Registry() override;
    std::string Active() override;
    std::string Focus() override;
    std::string LabelFont(long controlId) override;
    std::string Geometry() override;
    std::string GdiObjects() override;
    std::string View() override;
    std::string Messages() override;
    std::string Lap() override;

    InputPlayer &Player() { return m_player; }
    // While a second copy is started and has not yet made this one the
    // foreground: one look per wait.  True when the program's loop should
    // have a turn first; *error says why the copy failed.
    bool SecondCopyPending() const { return m_copyState != CopyState::None; }
    bool WaitForSecondCopy(std::string *error);
    void NoteForeground(HWND window);
    // The program has ended: wait passes, a pending second copy is an error.
    std::string NoteEnded();

  private:
    std::string Print(const Observation &seen);

    enum class CopyState { None, Running, AwaitingForeground };

    Transcript &m_transcript;
    InputPlayer m_player;
    class SecondCopy m_copy;
    CopyState m_copyState = CopyState::None;
    std::chrono::steady_clock::time_point m_copyDeadline;
    std::optional<std::u16string> m_foreground;
    bool m_ended = false;
    MessageCounter m_messages;
    LapClock m_laps;
};

} // namespace wce::driver

#endif
