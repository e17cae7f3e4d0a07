/*
 * scenario_runner.h - replays a parsed scenario against ferrowyn.exe as a
 * user would, with window messages only: clicks and keys are posted to the
 * window under the pointer or with the focus, texts are read back with
 * WM_GETTEXT and the list view's own messages, and the registry and files
 * are the device's.  It prints the same transcript as the Linux driver.
 *
 * What it does not do: logpixelsy, failwrite and labelfont are services of
 * the Linux layer with no counterpart here, and gdiobjects only answers
 * while the program is not running.
 */
#pragma once

#include "driver/scenario.h"
#include "driver/transcript.h"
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

class ScenarioRunner
{
  public:
    ScenarioRunner(RunOptions options, Transcript &transcript);

    // 0 when every step was carried out.
    int Run(const Scenario &scenario);

  private:
    // Each returns an error text, empty when the step was carried out.
    std::string RunStep(const Step &step);
    std::string SetUp(const Step &step);
    std::string Start();
    std::string TypeInto(const Step &step);
    std::string Press(const Step &step);
    std::string PressKey(const KeyChord &key);
    std::string TapRow(const Step &step, bool checkBox);
    std::string Close();
    std::string Answer();
    std::string SecondCopy();
    std::string Wait();
    std::string Show();
    std::string Registry();
    std::string Active();
    std::string GdiObjects();
    std::string Focus();

    std::string BringMainDialogForward();
    std::string Stroke(HWND window, UINT virtualKey);
    std::string Settle();
    std::string FocusName(HWND focus, HWND active);

    RunOptions m_options;
    Transcript &m_transcript;
    std::unique_ptr<TargetProgram> m_program;
};

} // namespace wce::driver::win32
