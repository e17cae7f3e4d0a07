/*
 * step_meter.h - what the benchmarks of a person's steps read around each
 * step: the messages the main dialog took part in, and the time and
 * memory the process used.
 *
 * MessageCounter subclasses the main dialog and its two fields (through
 * GWLP_WNDPROC, as any program may) at its first look, and from then on
 * counts the LVN_ITEMCHANGED the dialog receives from its host list and
 * the WM_SETTEXT each field receives; each look prints the counts since
 * the one before.  Lap prints the wall, user and system time since the
 * last lap (the first: since the scenario began) and the peak resident
 * memory so far.
 */
#ifndef WCE_DRIVER_STEP_METER_H
#define WCE_DRIVER_STEP_METER_H

#include "driver/observer.h"

#include <windows.h>

#include <chrono>
#include <sys/resource.h>

namespace wce::driver
{

class MessageCounter
{
  public:
    Observation Look();
};

class LapClock
{
  public:
    LapClock();
    Observation Lap();

  private:
    std::chrono::steady_clock::time_point m_wall;
    rusage m_usage{};
};

} // namespace wce::driver

#endif
