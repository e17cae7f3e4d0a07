// classes.h - looking up registered window classes.
#ifndef WCE_WINDOW_CLASSES_H
#define WCE_WINDOW_CLASSES_H

#include "window/window.h"

namespace wce::window
{

// Class and window names compare ignoring case.
bool SameName(std::u16string_view a, std::u16string_view b);
// Whether `nameOrAtom` (a name in any case, or MAKEINTATOM) names the class.
bool ClassIs(const WindowClass &cls, LPCWSTR nameOrAtom);

// A class by name (any case) or by atom (MAKEINTATOM), or null.
WindowClass *FindClass(LPCWSTR nameOrAtom);

// The class name and title of a foreign window (directory.cpp).
bool ForeignClassName(HWND hwnd, std::u16string *name);
bool ForeignTitle(HWND hwnd, std::u16string *title);

} // namespace wce::window

#endif
