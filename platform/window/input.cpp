// Injected keyboard and mouse input, key state and TranslateMessage.
#include "window/input.h"
#include "window/handles.h"

#include <array>

namespace wce::window
{

namespace
{

enum KeyBits : uint8_t { KeyDown = 0x80, KeyToggled = 0x01 };

// Async state changes as input is injected; the synchronous state (what
// GetKeyState reports) as key messages leave the queue.
std::array<uint8_t, 256> g_asyncKeys{};
std::array<uint8_t, 256> g_syncKeys{};
POINT g_cursor{0, 0};
bool g_leftButton = false;

enum class KeyMove { Up, Down };

void SetKey(std::array<uint8_t, 256> &keys, BYTE vk, KeyMove move)
{
    bool down = move == KeyMove::Down;
    if (down && !(keys[vk] & KeyDown))
        keys[vk] ^= KeyToggled;
    keys[vk] = down ? (keys[vk] | KeyDown) : (keys[vk] & ~KeyDown);
}

// Left and right modifier keys also move the generic one.
BYTE GenericKey(BYTE vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

void UpdateKeys(std::array<uint8_t, 256> &keys, BYTE vk, KeyMove move)
{
    SetKey(keys, vk, move);
    BYTE generic = GenericKey(vk);
    if (generic != vk)
        SetKey(keys, generic, move);
}

bool IsDown(const std::array<uint8_t, 256> &keys, BYTE vk)
{
    return (keys[vk] & KeyDown) != 0;
}

WPARAM MouseKeys()
{
    WPARAM keys = 0;
    if (g_leftButton)
        keys |= MK_LBUTTON;
    // Mouse messages are built at injection, so they use the async state; the synchronous one may
    // still lag behind keys waiting in the queue.
    if (IsDown(g_asyncKeys, VK_SHIFT))
        keys |= MK_SHIFT;
    if (IsDown(g_asyncKeys, VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

bool IsBlocked(HWND hwnd)
{
    // A disabled ancestor blocks everything inside it, so disabling a top-level window stops
    // clicks on all its children.
    for (Window *w = Find(hwnd); w; w = IsChildWindow(*w) ? Find(w->parent) : nullptr)
        if (w->style & WS_DISABLED)
            return true;
    return false;
}

void ActivateOnClick(HWND target)
{
    HWND root = RootOf(target);
    // A window that is already active is not asked again.
    if (!root || root == GetActiveWindow())
        return;
    LRESULT how = Send(root, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                       MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT)
        SetActiveWindow(root);
}

void PostMouse(UINT message)
{
    // With a capture, the hit test, the disabled check and the activation are all skipped, and the
    // position may lie outside the target.
    HWND target = GetCapture();
    if (!target) {
        target = HitTest(g_cursor);
        if (!target || IsBlocked(target))
            return;
        // The window procedure decides which part was hit, so it can override the default answer.
        // It gets screen coordinates, and it may destroy the target, hence the check after it.
        LRESULT hit = Send(target, WM_NCHITTEST, 0, MAKELPARAM(g_cursor.x, g_cursor.y));
        if (!Find(target))
            return;
        if (hit != HTCLIENT) {
            // The frame and caption: only activation and the close box.
            if (message == WM_LBUTTONDOWN)
                ActivateOnClick(target);
            // The close box acts on release, not on press. Moves over the frame or caption post
            // nothing.
            if (message == WM_LBUTTONUP && hit == HTCLOSE)
                PostInput(target, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(g_cursor.x, g_cursor.y));
            return;
        }
        if (message == WM_LBUTTONDOWN)
            ActivateOnClick(target);
        if (!Find(target))
            return;
    }
    // A copy is converted, because g_cursor must stay in screen coordinates.
    POINT local = g_cursor;
    ScreenToClient(target, &local);
    PostInput(target, message, MouseKeys(), MAKELPARAM(local.x, local.y));
}

} // namespace

HWND KeyboardTarget()
{
    HWND focus = GetFocus();
    return focus ? focus : GetActiveWindow();
}

void ApplyKeyMessage(const MSG &msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        UpdateKeys(g_syncKeys, static_cast<BYTE>(msg.wParam), KeyMove::Down);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        UpdateKeys(g_syncKeys, static_cast<BYTE>(msg.wParam), KeyMove::Up);
        break;
    default:
        break;
    }
}

} // namespace wce::window

namespace wce::input
{

// A character beyond U+FFFF arrives as its two UTF-16 units, one WM_CHAR each.
void TypeCharacter(char32_t ch)
{
    // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD800 + 0x3D = 0xD83D and its lower ten
    // 0xDC00 + 0x200 = 0xDE00.
    if (ch >= 0x10000) {
        ch -= 0x10000;
        window::PostKeyboardInput(WM_CHAR, static_cast<WPARAM>(0xD800 + (ch >> 10)), 1);
        window::PostKeyboardInput(WM_CHAR, static_cast<WPARAM>(0xDC00 + (ch & 0x3FF)), 1);
        return;
    }
    window::PostKeyboardInput(WM_CHAR, static_cast<WPARAM>(ch), 1);
}

} // namespace wce::input

namespace
{

using namespace wce::window;

// The character a key gives on a US keyboard, or 0.
char16_t CharacterOf(UINT vk, bool shift, bool control, bool capsLock)
{
    if (vk >= 'A' && vk <= 'Z') {
        // Control wins over Shift and Caps Lock: Control with C gives character 3.
        if (control)
            return static_cast<char16_t>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so both together give a lower-case letter.
        bool upper = shift != capsLock;
        return static_cast<char16_t>(upper ? vk : vk - 'A' + 'a');
    }
    if (control)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<char16_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
    struct Pair {
        UINT vk;
        char16_t plain, shifted;
    };
    static constexpr Pair pairs[] = {
        {VK_SPACE, u' ', u' '},      {VK_RETURN, u'\r', u'\r'},  {VK_BACK, u'\b', u'\b'},
        {VK_TAB, u'\t', u'\t'},      {VK_ESCAPE, 0x1B, 0x1B},    {VK_OEM_1, u';', u':'},
        {VK_OEM_PLUS, u'=', u'+'},   {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'},
        {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},     {VK_OEM_3, u'`', u'~'},
        {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},    {VK_OEM_6, u']', u'}'},
        {VK_OEM_7, u'\'', u'"'},     {VK_MULTIPLY, u'*', u'*'},  {VK_ADD, u'+', u'+'},
        {VK_SUBTRACT, u'-', u'-'},   {VK_DECIMAL, u'.', u'.'},   {VK_DIVIDE, u'/', u'/'},
    };
    for (const Pair &pair : pairs)
        if (pair.vk == vk)
            return shift ? pair.shifted : pair.plain;
    return 0;
}

} // namespace

WINAPI_BEGIN

void WINAPI keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR)
{
    if (dwFlags & KEYEVENTF_UNICODE) {
        if (!(dwFlags & KEYEVENTF_KEYUP))
            wce::input::TypeCharacter(static_cast<char16_t>(bScan));
        return;
    }
    bool down = !(dwFlags & KEYEVENTF_KEYUP);
    bool wasDown = IsDown(g_asyncKeys, bVk);
    UpdateKeys(g_asyncKeys, bVk, down ? KeyMove::Down : KeyMove::Up);
    bool alt = IsDown(g_asyncKeys, VK_MENU);
    bool control = IsDown(g_asyncKeys, VK_CONTROL);
    // Alt turns keys into system keys, unless Control is down too (AltGr).
    bool system = (alt && !control) || bVk == VK_F10 || (!down && GenericKey(bVk) == VK_MENU);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1 | (static_cast<LPARAM>(bScan) << 16);
    if (dwFlags & KEYEVENTF_EXTENDEDKEY)
        lParam |= 1 << 24;
    if (alt)
        lParam |= 1 << 29;
    if (wasDown)
        lParam |= 1 << 30;
    if (!down)
        lParam |= static_cast<LPARAM>(1u << 31);
    PostKeyboardInput(message, bVk, lParam);
}

void WINAPI mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD dwData, ULONG_PTR)
{
    POINT before = g_cursor;
    if (dwFlags & MOUSEEVENTF_ABSOLUTE) {
        g_cursor = POINT{static_cast<LONG>(dx), static_cast<LONG>(dy)};
    } else if (dwFlags & MOUSEEVENTF_MOVE) {
        g_cursor.x += static_cast<LONG>(dx);
        g_cursor.y += static_cast<LONG>(dy);
    }
    // An absolute position given with a button is taken as a move too.
    if ((dwFlags & MOUSEEVENTF_MOVE) || g_cursor.x != before.x || g_cursor.y != before.y)
        PostMouse(WM_MOUSEMOVE);
    if (dwFlags & MOUSEEVENTF_LEFTDOWN) {
        g_leftButton = true;
        UpdateKeys(g_asyncKeys, VK_LBUTTON, KeyMove::Down);
        PostMouse(WM_LBUTTONDOWN);
    }
    if (dwFlags & MOUSEEVENTF_LEFTUP) {
        g_leftButton = false;
        UpdateKeys(g_asyncKeys, VK_LBUTTON, KeyMove::Up);
        PostMouse(WM_LBUTTONUP);
    }
    if (dwFlags & MOUSEEVENTF_WHEEL) {
        HWND target = GetFocus();
        if (target)
            PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), static_cast<WORD>(dwData)),
                      MAKELPARAM(g_cursor.x, g_cursor.y));
    }
}

SHORT WINAPI GetKeyState(int nVirtKey)
{
    // A key that is down and toggled gives 0x8001, negative as a SHORT, so callers can test for
    // less than zero.
    uint8_t state = g_syncKeys[static_cast<BYTE>(nVirtKey)];
    return static_cast<SHORT>(((state & KeyDown) ? 0x8000 : 0) | (state & KeyToggled));
}

SHORT WINAPI GetAsyncKeyState(int vKey)
{
    // Only the down bit is reported; the low bit is always 0.
    return static_cast<SHORT>(IsDown(g_asyncKeys, static_cast<BYTE>(vKey)) ? 0x8000 : 0);
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    *lpPoint = g_cursor;
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG *lpMsg)
{
    if (!lpMsg)
        return FALSE;
    UINT message = lpMsg->message;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN)
        return message == WM_KEYUP || message == WM_SYSKEYUP;
    // The synchronous state matches the point in the queue where this key was taken, so a Shift
    // released since then still counts.
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    bool control = (GetKeyState(VK_CONTROL) & 0x8000) && message == WM_KEYDOWN;
    bool capsLock = GetKeyState(0x14) & 1;
    char16_t ch = CharacterOf(static_cast<UINT>(lpMsg->wParam), shift, control, capsLock);
    if (!ch)
        return TRUE;
    // Putting the character at the front delivers it before keys already waiting, which keeps
    // typed text in order.
    PostFront(lpMsg->hwnd, message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, lpMsg->lParam);
    return TRUE;
}

WINAPI_END
