/*
 * system_classes.cpp - registers the dialog class and the built-in
 * controls, each once per run of the window system.
 */
#include "dialog/system_classes.h"

#include "controls/controls.h"

#include <windows.h>

namespace wce
{
namespace dialog
{
LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace
{

bool IsRegistered(const wchar_t *name)
{
    WNDCLASSW info{};
    return GetClassInfoW(nullptr, name, &info) != FALSE;
}

void RegisterDialogClass()
{
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = dialog::DialogClassProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = L"#32770";
    RegisterClassW(&wc);
}

} // namespace

void RegisterSystemClasses()
{
    if (!IsRegistered(L"#32770")) {
        RegisterDialogClass();
    }
    if (!IsRegistered(L"static")) {
        controls::RegisterStaticClass();
    }
    if (!IsRegistered(L"edit")) {
        controls::RegisterEditClass();
    }
    if (!IsRegistered(L"button")) {
        controls::RegisterButtonClass();
    }
}

} // namespace wce
