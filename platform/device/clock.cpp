// clock.cpp - GetTickCount and Sleep on the device's clock.
#include <windows.h>

#include "device/clock.h"

#include <chrono>
#include <thread>

namespace wce::device
{

namespace
{

struct Clock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool held = false;
    uint32_t heldAt = 0; // the reading while held

    uint32_t Now() const
    {
        if (held)
            return heldAt;
        auto elapsed = std::chrono::steady_clock::now() - start;
        // Wraps after 49.7 days, as the device's counter does.
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
};

Clock &TheClock()
{
    static Clock clock;
    return clock;
}

} // namespace

void HoldClock()
{
    Clock &clock = TheClock();
    clock.heldAt = clock.Now();
    clock.held = true;
}

void AdvanceClock(uint32_t milliseconds)
{
    TheClock().heldAt += milliseconds;
}

} // namespace wce::device

WINAPI_BEGIN

DWORD WINAPI GetTickCount(void)
{
    return wce::device::TheClock().Now();
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    wce::device::Clock &clock = wce::device::TheClock();
    if (clock.held) {
        clock.heldAt += dwMilliseconds; // the time passes for the device only
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

WINAPI_END
