/*
 * backend.h - what a platform does for the scenario language: one method
 * per command, and the one dispatcher both drivers run every step through.
 *
 * The Linux driver (platform/driver/) implements it on the layer, from
 * inside the program's process; the Win32 driver (win32/driver/) from a
 * process of its own, with window messages.  Every method returns an
 * error text, empty when the step was carried out; an observation prints
 * what it sees into the transcript itself.  An action may return before
 * its input has been handled: the Linux driver feeds the input one event
 * per wait of the program's loop.
 */
#ifndef SCENARIO_BACKEND_H
#define SCENARIO_BACKEND_H

#include "scenario/scenario.h"

#include <string>

namespace wce::driver
{

class Backend
{
  public:
    virtual ~Backend() = default;

    // Set-up: the device's registry, files, settings and faults.
    virtual std::string MakeKey(const std::u16string &key) = 0;
    virtual std::string SetBinary(const std::u16string &key, const std::u16string &name,
                                  const std::vector<uint8_t> &data) = 0;
    virtual std::string SetString(const std::u16string &key, const std::u16string &name,
                                  const std::u16string &text) = 0;
    virtual std::string SetDword(const std::u16string &key, const std::u16string &name,
                                 uint32_t value) = 0;
    virtual std::string PutFile(const std::u16string &devicePath,
                                const std::vector<uint8_t> &bytes) = 0;
    virtual std::string SetLogPixelsY(long pixelsPerInch) = 0;
    virtual std::string FailWriteAt(long write) = 0;
    virtual std::string SetStorage(Storage storage) = 0;
    // The storage full but for `bytes` beyond what the changes not yet saved need.
    virtual std::string LeaveRoom(long bytes) = 0;
    // The nth change of the registry from now and the count - 1 after it fail.
    virtual std::string RefuseChanges(long nth, long count) = 0;

    // The program and what the user does to it.
    virtual std::string Start() = 0;
    virtual std::string Type(Field field, const std::u16string &text) = 0;
    virtual std::string Press(Button button) = 0;
    virtual std::string Key(const KeyChord &key) = 0;
    virtual std::string Tap(long row) = 0;
    virtual std::string Tick(long row) = 0;
    virtual std::string Close() = 0;
    virtual std::string Answer() = 0;
    // The device's clock (GetTickCount) moves on, as during a pause of the user's.
    virtual std::string LetTimePass(long milliseconds) = 0;
    virtual std::string Wheel(long notches) = 0;
    virtual std::string Scroll(ScrollPart part) = 0;
    virtual std::string SecondCopy() = 0;
    virtual std::string Wait() = 0;

    // Observations.
    virtual std::string Show() = 0;
    virtual std::string Registry() = 0;
    virtual std::string Active() = 0;
    virtual std::string Focus() = 0;
    virtual std::string LabelFont(long controlId) = 0;
    virtual std::string Geometry() = 0;
    virtual std::string GdiObjects() = 0;
    virtual std::string View() = 0;

    // Benchmarks: the notifications and field copies the main dialog has
    // received since the last look, and the time and memory since the last lap.
    virtual std::string Messages() = 0;
    virtual std::string Lap() = 0;
};

enum class Program { NotStarted, Running, Ended };

// Runs one step on `backend`: refuses what needs the program once it has
// ended, then calls the command's method.  The error text, empty when done.
std::string RunStep(const Step &step, Backend &backend, Program program);

} // namespace wce::driver

#endif
