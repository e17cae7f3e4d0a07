/*
 * Measures the dialog font and a dialog's direct children through the Win32 API and returns the
 * results as lines of text. DescribeGeometry puts the line from BaseUnits first, then the client
 * size, then walks the children with GetWindow. BaseUnits measures on the screen's device context
 * and releases the font and the context before it returns.
 */
#include "driver/geometry.h"

#include <cwchar>

namespace wce::driver
{

namespace
{

std::string Number(long value)
{
    return std::to_string(value);
}

std::string Lower(const WCHAR *text)
{
    std::string out;
    for (; *text; ++text) {
        // Characters outside ASCII become '?', which keeps each output line plain ASCII.
        char c = *text < 0x80 ? static_cast<char>(*text) : '?';
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

// The template font's base units: the average width of the letters A-Z,
// a-z, rounded as Windows rounds it, and the font's height.
std::string BaseUnits()
{
    HDC dc = GetDC(nullptr);
    LOGFONTW font{};
    // A negative height asks for the character height rather than the cell height. At 96 pixels
    // per inch, 8 * 96 / 72 is 10.67, which MulDiv rounds to 11, so lfHeight is -11.
    font.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    static const char face[] = "Tahoma";
    // sizeof face counts the terminator too, so the copied name ends in a zero.
    for (size_t i = 0; i < sizeof face; ++i)
        font.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    WCHAR alphabet[53];
    for (int i = 0; i < 26; ++i) {
        alphabet[i] = static_cast<WCHAR>('A' + i);
        alphabet[26 + i] = static_cast<WCHAR>('a' + i);
    }
    alphabet[52] = 0;
    SIZE size{};
    TEXTMETRICW metrics{};
    GetTextExtentPoint32W(dc, alphabet, 52, &size);
    GetTextMetricsW(dc, &metrics);
    // The font must be out of the device context before it is deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(made);
    ReleaseDC(nullptr, dc);
    // Dividing by 26 gives twice the average width of the 52 letters, and adding 1 before halving
    // rounds it: 300 pixels give 11, then 12 / 2 = 6.
    return "units " + Number((size.cx / 26 + 1) / 2) + " " + Number(metrics.tmHeight);
}

} // namespace

std::vector<std::string> DescribeGeometry(HWND dialog)
{
    std::vector<std::string> lines{BaseUnits()};
    RECT client{};
    GetClientRect(dialog, &client);
    lines.push_back("client " + Number(client.right - client.left) + " " +
                    Number(client.bottom - client.top));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR className[64] = {};
        GetClassNameW(child, className, 64);
        RECT window{};
        GetWindowRect(child, &window);
        // The rectangle is passed as two points, its top left and bottom right corners, to go from
        // screen to dialog coordinates.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&window), 2);
        RECT inside{};
        GetClientRect(child, &inside);
        // The mask keeps the low 16 bits, so a control with the id -1 is listed as 65535.
        lines.push_back(Lower(className) + " " + Number(GetDlgCtrlID(child) & 0xFFFF) + " window " +
                        Number(window.left) + " " + Number(window.top) + " " +
                        Number(window.right) + " " + Number(window.bottom) + " client " +
                        Number(inside.right - inside.left) + " " +
                        Number(inside.bottom - inside.top));
    }
    return lines;
}

} // namespace wce::driver
