/*
 * Starts the program as a child process, finds its main dialog and tells when it has worked
 * through its posted messages. Start comes first, because the waits and window lookups use the
 * process handle and ids it fills in; WaitForStart then polls for the dialog. Settling goes
 * through the list view: a marker is posted as its hover time and polled until it reads back. When
 * the list is gone, the wait turns to the end of the process instead.
 */
#include "target_program.h"

#include "res/resource.h"

#include <commctrl.h>

#include <cwchar>
#include <vector>

namespace wce::driver::win32
{

namespace
{

// Bounds of the polls below; generous, since a large import takes a while
// under Wine.  They only end runs that hang.
constexpr DWORD kStartBoundMs = 60000;
constexpr DWORD kDefaultIdleBoundMs = 300000;
constexpr DWORD kEndBoundMs = 30000;
constexpr int kHostListId = IDC_HOSTLIST;

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// Returning TRUE moves on to the next window, FALSE ends the enumeration. A visible window of the
// process is passed over unless it holds a list view under the expected id.
BOOL CALLBACK FindMainDialogOf(HWND window, LPARAM lParam)
{
    auto *search = reinterpret_cast<WindowSearch *>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || !IsWindowVisible(window))
        return TRUE;
    HWND list = GetDlgItem(window, kHostListId);
    WCHAR className[32] = {};
    if (!list || !GetClassNameW(list, className, 32) || lstrcmpiW(className, WC_LISTVIEWW) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// FERROWYN_DRIVER_PATIENCE (seconds) widens the bound for benchmarks:
// under Wine, filling a shown list of 150,000 rows takes far longer.
DWORD IdleBoundMs()
{
    WCHAR text[16] = {};
    DWORD length = GetEnvironmentVariableW(L"FERROWYN_DRIVER_PATIENCE", text, 16);
    // A result of 16 or more is the buffer size needed, not a length: the text did not fit.
    if (length == 0 || length >= 16)
        return kDefaultIdleBoundMs;
    long seconds = wcstol(text, nullptr, 10);
    // Text that is not a number parses as 0 and gets the default. A value of 600 gives 600,000 ms;
    // staying below one day keeps the product well inside a DWORD.
    return seconds > 0 && seconds < 86400 ? static_cast<DWORD>(seconds) * 1000
                                          : kDefaultIdleBoundMs;
}

} // namespace

std::wstring WindowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length))
        return {};
    // WM_GETTEXT counts the terminator in the buffer size but not in its reply: a text of five
    // characters needs six here and is cut back to five below.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_NORMAL, 10000, &copied);
    text.resize(copied);
    return text;
}

TargetProgram::~TargetProgram()
{
    if (m_process.hProcess) {
        if (!HasEnded())
            Terminate();
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
}

bool TargetProgram::Start(const std::wstring &program, const std::wstring &root)
{
    // The quotes keep a path with spaces together as one argument. CreateProcessW may write to the
    // command line, so it has to be a modifiable string.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          root.c_str(), &startup, &m_process);
}

Settled TargetProgram::WaitForStart()
{
    WaitForInputIdle(m_process.hProcess, kStartBoundMs);
    DWORD begin = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - begin < kStartBoundMs) {
        if (HasEnded())
            return Settled::Ended;
        if (MainDialog())
            return Settle();
        Sleep(5);
    }
    return Settled::TimedOut;
}

Settled TargetProgram::Settle()
{
    // Twice: whatever the first round's messages posted in turn is behind
    // the second marker.
    for (int round = 0; round < 2; ++round) {
        Settled settled = WaitForMarker();
        if (settled != Settled::Idle)
            return settled;
    }
    return Settled::Idle;
}

Settled TargetProgram::WaitForMarker()
{
    HWND list = HostList();
    // Without a list there is nothing to post to, so the result depends on whether the process
    // ends within the bound.
    if (!list)
        return WaitForEnd(kEndBoundMs) ? Settled::Ended : Settled::TimedOut;
    // A new number for each wait, so the value left by an earlier round cannot pass for this one.
    LPARAM marker = ++m_marker;
    if (!PostMessageW(list, LVM_SETHOVERTIME, 0, marker))
        return WaitForEnd(kEndBoundMs) ? Settled::Ended : Settled::TimedOut;
    DWORD begin = GetTickCount();
    DWORD bound = IdleBoundMs();
    while (GetTickCount() - begin < bound) {
        DWORD_PTR seen = 0;
        // The marker was posted and waits its turn in the queue, while this query is sent and can
        // overtake it. An older value therefore means that posted messages are still pending, and
        // a timeout of the query just leads to another poll.
        if (SendMessageTimeoutW(list, LVM_GETHOVERTIME, 0, 0, SMTO_NORMAL, 1000, &seen) &&
            static_cast<LPARAM>(seen) == marker)
            return Settled::Idle;
        if (!IsWindow(list))
            return WaitForEnd(kEndBoundMs) ? Settled::Ended : Settled::TimedOut;
        if (HasEnded())
            return Settled::Ended;
        Sleep(1);
    }
    return Settled::TimedOut;
}

bool TargetProgram::HasEnded() const
{
    return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
}

bool TargetProgram::WaitForEnd(DWORD milliseconds)
{
    return WaitForSingleObject(m_process.hProcess, milliseconds) == WAIT_OBJECT_0;
}

DWORD TargetProgram::ExitCode() const
{
    // While the process is still running, the code read here is STILL_ACTIVE (259).
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

void TargetProgram::Terminate()
{
    TerminateProcess(m_process.hProcess, 1);
    // TerminateProcess only starts the termination, so the wait lets the process actually go
    // before the caller continues.
    WaitForSingleObject(m_process.hProcess, kEndBoundMs);
}

HWND TargetProgram::FindMainDialog() const
{
    WindowSearch search = {m_process.dwProcessId, nullptr};
    EnumWindows(FindMainDialogOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The handle is kept for as long as it names a window; after that, or when none was found, each
// call searches again. The result is null while no dialog is up.
HWND TargetProgram::MainDialog()
{
    if (m_mainDialog && IsWindow(m_mainDialog))
        return m_mainDialog;
    m_mainDialog = FindMainDialog();
    return m_mainDialog;
}

HWND TargetProgram::HostList()
{
    HWND dialog = MainDialog();
    return dialog ? GetDlgItem(dialog, kHostListId) : nullptr;
}

// Null when the query fails, the program's first thread has no active window, or the window
// belongs to another process.
HWND TargetProgram::ActiveWindow() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(m_process.dwThreadId, &info))
        return nullptr;
    return Owns(info.hwndActive) ? info.hwndActive : nullptr;
}

HWND TargetProgram::FocusWindow() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(m_process.dwThreadId, &info))
        return nullptr;
    return Owns(info.hwndFocus) ? info.hwndFocus : nullptr;
}

bool TargetProgram::Owns(HWND window) const
{
    if (!window || !IsWindow(window))
        return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId == m_process.dwProcessId;
}

} // namespace wce::driver::win32
