/*
 * scenario_runner.h - replays a parsed scenario against ferrowyn.exe as a
 * user would, with window messages only: clicks and keys are posted to the
 * window under the pointer or with the focus, texts are read back with
 * WM_GETTEXT and the list view's own messages, and the registry and files
 * are the device's.  It prints the same transcript as the Linux driver.
 *
 * What it does not do: logpixelsy, failwrite, storage and labelfont are services of
 * the Linux layer with no counterpart here, and gdiobjects only answers
 * while the program is not running.
 */
#ifndef WIN32_DRIVER_SCENARIO_RUNNER_H
#define WIN32_DRIVER_SCENARIO_RUNNER_H

#include "scenario/backend.h"
#include "scenario/transcript.h"
#include "target_program.h"

#include <memory>
#include <string>

namespace wce::driver::win32
{

struct RunOptions {
    std::wstring program;  // ferrowyn.exe
    std::wstring root;     // the folder that stands for the device's root, e.g. F:
    std::wstring snapshot; // if set: a BMP of the main dialog at every show
};

class ScenarioRunner final : public Backend
{
  public:
    ScenarioRunner(RunOptions options, Transcript &transcript);

    // 0 when every step was carried out.
    int Run(const Scenario &scenario);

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
    std::string Tap(long row) override { return TapRow(row, false); }
    std::string Tick(long row) override { return TapRow(row, true); }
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

  private:
    Program State() const;
    std::string TapRow(long row, bool checkBox);
    std::string DragThumb(HWND list, bool toTop);
    std::string BringMainDialogForward();
    std::string Stroke(HWND window, UINT virtualKey);
    std::string Settle();
    std::string FocusName(HWND focus, HWND active);

    RunOptions m_options;
    Transcript &m_transcript;
    std::unique_ptr<TargetProgram> m_program;
};

} // namespace wce::driver::win32

#endif
