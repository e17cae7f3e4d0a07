/*
 * clock.h - the device's clock, which GetTickCount reads: milliseconds
 * since the process started.  A scenario run holds it, so that time passes
 * only when the scenario says so and the same run gives the same result
 * however busy the machine is.
 */
#ifndef WCE_DEVICE_CLOCK_H
#define WCE_DEVICE_CLOCK_H

#include <cstdint>

namespace wce::device
{

// From now on the clock stands still but for AdvanceClock (and Sleep).
void HoldClock();
void AdvanceClock(uint32_t milliseconds);

} // namespace wce::device

#endif
