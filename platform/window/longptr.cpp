// Window words: the negative indexes name the window's own fields, the
// others address the class's cbWndExtra bytes (dialogs keep DWLP_MSGRESULT,
// DWLP_DLGPROC and DWLP_USER there).
#include "window/handles.h"
#include "window/system_class.h"

#include <cstring>

using namespace wce::window;

namespace
{

template <typename T> bool ReadExtra(const Window &w, int index, T *out)
{
    // The sign is tested first because index -8 plus an 8-byte T would wrap to 0 and pass. At
    // index 4, an 8-byte value needs at least 12 extra bytes.
    if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size())
        return false;
    // The index is a byte offset that need not be aligned for T, so the value is copied bytewise.
    std::memcpy(out, w.extra.data() + index, sizeof(T));
    return true;
}

template <typename T> bool WriteExtra(Window &w, int index, T value, T *old)
{
    // The read fetches the old value and also checks the range, so a failed write changes nothing.
    if (!ReadExtra(w, index, old))
        return false;
    std::memcpy(w.extra.data() + index, &value, sizeof(T));
    return true;
}

bool ReadField(const Window &w, int index, LONG_PTR *out)
{
    switch (index) {
    case GWLP_WNDPROC:
        *out = reinterpret_cast<LONG_PTR>(w.proc);
        return true;
    case GWLP_HINSTANCE:
        *out = reinterpret_cast<LONG_PTR>(w.instance);
        return true;
    case GWLP_HWNDPARENT:
        *out = reinterpret_cast<LONG_PTR>(IsChildWindow(w) ? w.parent : w.owner);
        return true;
    case GWLP_ID:
        *out = static_cast<LONG_PTR>(w.id);
        return true;
    case GWLP_USERDATA:
        *out = w.userData;
        return true;
    // Styles go through LONG, so one with the top bit set, such as WS_POPUP, reads as a negative
    // number on 64-bit as well.
    case GWL_STYLE:
        *out = static_cast<LONG>(w.style);
        return true;
    case GWL_EXSTYLE:
        *out = static_cast<LONG>(w.exStyle);
        return true;
    default:
        return false;
    }
}

bool WriteField(Window &w, int index, LONG_PTR value)
{
    switch (index) {
    case GWLP_WNDPROC:
        w.proc = reinterpret_cast<WNDPROC>(value);
        return true;
    case GWLP_HINSTANCE:
        w.instance = reinterpret_cast<HINSTANCE>(value);
        return true;
    case GWLP_ID:
        SetId(w, static_cast<UINT_PTR>(value));
        return true;
    case GWLP_USERDATA:
        w.userData = value;
        return true;
    case GWL_STYLE:
        SetStyle(w, static_cast<DWORD>(value));
        return true;
    case GWL_EXSTYLE:
        SetExStyle(w, static_cast<DWORD>(value));
        return true;
    default:
        return false;
    }
}

} // namespace

// The window words stay where they are from CreateWindowEx to the end of
// WM_NCDESTROY: they are sized once, with the window.
void *wce::window::WindowWordsAt(HWND hwnd, int index, size_t size)
{
    Window *w = Find(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) + size > w->extra.size())
        return nullptr;
    return w->extra.data() + index;
}

WINAPI_BEGIN

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    Window *w = Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A stored value can itself be 0. Success does not reset the last error, so a caller who must
    // tell the two apart has to clear it beforehand.
    LONG_PTR value = 0;
    if (nIndex >= 0 ? ReadExtra(*w, nIndex, &value) : ReadField(*w, nIndex, &value))
        return value;
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Window *w = Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    // On either path the old value is taken before the new one is stored, since it is the result.
    if (nIndex >= 0) {
        if (WriteExtra(*w, nIndex, dwNewLong, &old))
            return old;
    } else if (ReadField(*w, nIndex, &old) && WriteField(*w, nIndex, dwNewLong)) {
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex)
{
    Window *w = Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG value = 0;
    // Extra bytes are read here as four bytes and not through GetWindowLongPtrW, which wants the
    // size of a LONG_PTR: with only 4 extra bytes, index 0 works here but would fail there on
    // 64-bit.
    if (nIndex >= 0) {
        if (ReadExtra(*w, nIndex, &value))
            return value;
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Fields are cut to 32 bits, which keeps styles whole but not 64-bit pointers.
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    Window *w = Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only four bytes are written, so a neighbouring value at index + 4 stays intact.
    if (nIndex >= 0) {
        LONG old = 0;
        if (WriteExtra(*w, nIndex, dwNewLong, &old))
            return old;
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

WINAPI_END
