/*
 * Counts certain messages that reach the main dialog and its two text fields, and measures the
 * time and memory the process uses from lap to lap. The first Look replaces the three window
 * procedures with ones that count a message and pass it on; each successful Look prints the counts
 * and clears them. Counts and old procedures live in one global record, because a window procedure
 * is called without an object. The lap clock is independent of this and keeps its own last
 * reading.
 */
#include "driver/step_meter.h"

#include "driver/program_windows.h"

#include <commctrl.h>

#include <cstdio>

namespace wce::driver
{

namespace
{

// CountedKinds must stay last: its value, 3, is the size of the counts array.
enum Counted { ItemChanged, HostNameText, AddressText, CountedKinds };

struct Subclassed {
    HWND dialog = nullptr;
    WNDPROC dialogProc = nullptr;
    WNDPROC hostNameProc = nullptr;
    WNDPROC addressProc = nullptr;
    unsigned long long counts[CountedKinds] = {};
};

// One main dialog per process, so one set of counts.
Subclassed g_subclassed;

LRESULT CALLBACK CountingDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        // A list view sends its notifications to its parent, so the dialog is watched, not the
        // list. Other controls notify the dialog too, hence the check of the id.
        if (header->code == LVN_ITEMCHANGED && header->idFrom == IdHostList)
            ++g_subclassed.counts[ItemChanged];
    }
    return CallWindowProcW(g_subclassed.dialogProc, window, message, wParam, lParam);
}

LRESULT CALLBACK CountingHostNameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Counts text set as a whole by message; typing into the field does not send WM_SETTEXT.
    if (message == WM_SETTEXT)
        ++g_subclassed.counts[HostNameText];
    return CallWindowProcW(g_subclassed.hostNameProc, window, message, wParam, lParam);
}

LRESULT CALLBACK CountingAddressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        ++g_subclassed.counts[AddressText];
    return CallWindowProcW(g_subclassed.addressProc, window, message, wParam, lParam);
}

// Returns the procedure that was replaced, which the counting procedure needs to pass messages on.
WNDPROC Subclass(HWND window, WNDPROC proc)
{
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

double Seconds(const timeval &time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

} // namespace

Observation MessageCounter::Look()
{
    Observation seen;
    Subclassed &s = g_subclassed;
    if (!s.dialog) {
        HWND dialog = FindMainDialog();
        HWND hostName = dialog ? GetDlgItem(dialog, IdHostName) : nullptr;
        HWND address = dialog ? GetDlgItem(dialog, IdAddress) : nullptr;
        // All windows are found before any is subclassed, so a failure changes nothing and a later
        // Look can try again.
        if (!hostName || !address) {
            seen.error = "the main dialog is not on the screen";
            return seen;
        }
        s.dialog = dialog;
        s.dialogProc = Subclass(dialog, CountingDialogProc);
        s.hostNameProc = Subclass(hostName, CountingHostNameProc);
        s.addressProc = Subclass(address, CountingAddressProc);
    } else if (!IsWindow(s.dialog)) {
        seen.error = "the main dialog is gone";
        return seen;
    }
    seen.lines.push_back("itemchanged " + std::to_string(s.counts[ItemChanged]) +
                         " settext hostname " + std::to_string(s.counts[HostNameText]) +
                         " address " + std::to_string(s.counts[AddressText]));
    for (auto &count : s.counts)
        count = 0;
    return seen;
}

LapClock::LapClock() : m_wall(std::chrono::steady_clock::now())
{
    // The first lap is measured from the clock's construction.
    getrusage(RUSAGE_SELF, &m_usage);
}

Observation LapClock::Lap()
{
    auto wall = std::chrono::steady_clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[160];
    // Times are differences from the last lap, but the peak is the highest memory use of the
    // process so far, in kilobytes on Linux.
    std::snprintf(line, sizeof line, "lap wall %.6f user %.6f sys %.6f peak %ld",
                  std::chrono::duration<double>(wall - m_wall).count(),
                  Seconds(usage.ru_utime) - Seconds(m_usage.ru_utime),
                  Seconds(usage.ru_stime) - Seconds(m_usage.ru_stime), usage.ru_maxrss);
    m_wall = wall;
    m_usage = usage;
    return Observation{{line}, std::nullopt};
}

} // namespace wce::driver
