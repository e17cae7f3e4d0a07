/*
 * target_program.h - the running ferrowyn.exe as the driver sees it: its
 * process, its user-interface thread and windows, and the point at which
 * it waits for input again after something was done to it.
 *
 * Waiting for input: everything the driver does to the program arrives as
 * posted messages (clicks, keys, characters), so once a message posted
 * after them has been retrieved, the program has dealt with them and sits
 * in a message loop again, its own or the one of a modal box it opened.
 * That marker message is LVM_SETHOVERTIME on the host list with a fresh
 * value, read back with LVM_GETHOVERTIME: the hover time only matters to
 * lists that select on hover, which this one does not.
 */
#ifndef WIN32_DRIVER_TARGET_PROGRAM_H
#define WIN32_DRIVER_TARGET_PROGRAM_H

#include <windows.h>

#include <optional>
#include <string>

namespace wce::driver::win32
{

enum class Settled { Idle, Ended, TimedOut };

class TargetProgram
{
  public:
    TargetProgram() = default;
    ~TargetProgram();
    TargetProgram(const TargetProgram &) = delete;
    TargetProgram &operator=(const TargetProgram &) = delete;

    // Starts the program with the device root as its working directory.
    bool Start(const std::wstring &program, const std::wstring &root);
    Settled WaitForStart();
    Settled Settle();
    bool HasEnded() const;
    // Waits until the process has ended by itself.
    bool WaitForEnd(DWORD milliseconds);
    DWORD ExitCode() const;
    void Terminate();

    HANDLE Process() const { return m_process.hProcess; }
    DWORD ProcessId() const { return m_process.dwProcessId; }
    DWORD ThreadId() const { return m_process.dwThreadId; }

    HWND MainDialog();
    HWND HostList();
    HWND ActiveWindow() const;
    HWND FocusWindow() const;
    bool Owns(HWND window) const;

  private:
    HWND FindMainDialog() const;
    Settled WaitForMarker();

    PROCESS_INFORMATION m_process = {};
    HWND m_mainDialog = nullptr;
    LPARAM m_marker = 0;
};

std::wstring WindowText(HWND window);

} // namespace wce::driver::win32

#endif
