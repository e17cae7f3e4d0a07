// Window classes: names compare without regard to case; each class has an
// atom, and the classes the system predefines keep their well-known atoms
// so dialog templates can name them by ordinal.
#include "window/classes.h"

#include "crt/text_copy.h"

#include <algorithm>
#include <cwctype>

namespace wce::window
{

namespace
{

// Held by unique_ptr so that a class keeps its address when the vector grows; windows and
// FindClass callers hold plain pointers to it.
std::vector<std::unique_ptr<WindowClass>> &Classes()
{
    static std::vector<std::unique_ptr<WindowClass>> classes;
    return classes;
}

ATOM g_nextAtom = 0xC000;

struct PredefinedAtom {
    const char16_t *name;
    ATOM atom;
};

constexpr PredefinedAtom PredefinedAtoms[] = {
    {u"Button", 0x0080},    {u"Edit", 0x0081},     {u"Static", 0x0082}, {u"ListBox", 0x0083},
    {u"ScrollBar", 0x0084}, {u"ComboBox", 0x0085}, {u"#32770", 0x8002},
};

// Looks in the predefined table first, so "BUTTON" gets 0x0080 in any case. Another name uses up
// the next number: the first gets 0xC000, the second 0xC001.
ATOM AtomFor(std::u16string_view name)
{
    for (const auto &predefined : PredefinedAtoms)
        if (SameName(name, predefined.name))
            return predefined.atom;
    return g_nextAtom++;
}

} // namespace

bool SameName(std::u16string_view a, std::u16string_view b)
{
    // The sizes must be compared first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return std::towlower(x) == std::towlower(y); });
}

bool ClassIs(const WindowClass &cls, LPCWSTR nameOrAtom)
{
    // A value below 0x10000 is an atom and not a pointer, so it must be sorted out before SameName
    // would read it as text.
    if (IS_INTRESOURCE(nameOrAtom))
        return cls.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(nameOrAtom));
    return SameName(cls.name, nameOrAtom);
}

// The pointer stays good until UnregisterClassW erases the class.
WindowClass *FindClass(LPCWSTR nameOrAtom)
{
    if (!nameOrAtom)
        return nullptr;
    for (auto &cls : Classes()) {
        if (ClassIs(*cls, nameOrAtom))
            return cls.get();
    }
    return nullptr;
}

} // namespace wce::window

using namespace wce::window;

WINAPI_BEGIN

ATOM WINAPI RegisterClassW(const WNDCLASSW *wc)
{
    // The class needs a name in text, since an atom is given here and not taken. Negative extra
    // sizes are refused before they are cast to size_t, where -1 would become a huge count.
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->atom = AtomFor(cls->name);
    // The copy still holds the caller's pointers, which may not outlive the call, so the two name
    // pointers are cleared below.
    cls->info = *wc;
    cls->info.lpszClassName = nullptr; // the name lives in cls->name
    cls->info.lpszMenuName = nullptr;
    cls->classExtra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    // Read before the move: cls is empty once the list owns the class.
    ATOM atom = cls->atom;
    Classes().push_back(std::move(cls));
    return atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE)
{
    WindowClass *cls = FindClass(lpClassName);
    if (!cls) {
        // A class that is not registered "does not exist" here; only a
        // window asked of a missing class "cannot find" it.
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows point to their class, so it may go only when none is left. CreateWindowExW raises
    // the count and SendNcDestroy lowers it.
    if (cls->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto &classes = Classes();
    classes.erase(std::find_if(classes.begin(), classes.end(),
                               [cls](const auto &entry) { return entry.get() == cls; }));
    return TRUE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass)
{
    WindowClass *cls = FindClass(lpClassName);
    if (!cls || !lpWndClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpWndClass = cls->info;
    // The stored info has no name pointer. The one handed out points into the class itself and
    // ends with its registration.
    lpWndClass->lpszClassName = cls->name.c_str();
    return TRUE;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    std::u16string name;
    if (Window *w = Find(hWnd))
        name = w->windowClass->name;
    else if (!ForeignClassName(hWnd, &name)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Tested before the cast, which would turn a negative count into a huge capacity.
    if (nMaxCount <= 0)
        return 0;
    return static_cast<int>(wce::CopyTerminated(name, lpClassName, static_cast<size_t>(nMaxCount)));
}

WINAPI_END
