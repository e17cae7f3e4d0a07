/*
 * program_windows.h - finding the program's windows and controls as a
 * user or UI automation would: through the public window API only.
 */
#ifndef WCE_DRIVER_PROGRAM_WINDOWS_H
#define WCE_DRIVER_PROGRAM_WINDOWS_H

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace wce::driver
{

// The controls of the main dialog IDD_MAIN and the buttons of message boxes
// (the numbers of the program's res/resource.h).
enum ControlId : int {
    IdExit = 1,
    IdAbout = 1010,
    IdAdd = 1011,
    IdRemove = 1012,
    IdImport = 1013,
    IdHostList = 1014,
    IdLabelHostName = 1019,
    IdLabelAddress = 1020,
    IdAddress = 104,
    IdHostName = 109,
};

std::u16string WindowText(HWND window);
std::u16string ClassName(HWND window);
// The caption in transcript form: quoted, or none.
std::string CaptionOf(HWND window);

// Every descendant of `parent`, in the order EnumChildWindows gives them.
std::vector<HWND> ChildWindows(HWND parent);
// The class names compared as Windows compares them, without case.
bool IsOfClass(HWND window, std::u16string_view className);

// The program's main dialog: the top-level window holding the host list.
HWND FindMainDialog();
bool IsMainDialog(HWND window);
// A message box: a window with an OK button (IDOK) that is not the main dialog.
bool IsMessageBox(HWND window);

// A button of `parent` whose text, mnemonic marks removed, is `label`.
HWND FindButtonLabelled(HWND parent, std::u16string_view label);
bool IsLabelled(HWND window, std::u16string_view label);

// Where a user clicks to hit the window: the middle of its client area
// (of the whole window when the frame leaves no client area), in screen cells.
POINT ClickPoint(HWND window);

} // namespace wce::driver

#endif
