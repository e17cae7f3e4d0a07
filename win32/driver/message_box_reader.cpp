#include "message_box_reader.h"

#include "screen_pixels.h"
#include "res/resource.h"
#include "target_program.h"

#include <vector>

namespace wce::driver::win32
{

namespace
{

// The icon control's id differs between implementations (20 on Windows,
// 1088 under Wine), so it is found by its SS_ICON style.
constexpr int kHostListId = IDC_HOSTLIST;
constexpr int kPaintAttempts = 50;

struct StockIcon {
    LPCWSTR id;
    const char *name;
};

const StockIcon kStockIcons[] = {
    {IDI_HAND, "error"},
    {IDI_ASTERISK, "information"},
    {IDI_EXCLAMATION, "warning"},
    {IDI_QUESTION, "question"},
};

std::wstring WithoutMnemonic(const std::wstring &label)
{
    std::wstring out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == L'&' && i + 1 < label.size())
            ++i;
        out += label[i];
    }
    return out;
}

bool IsClass(HWND window, const wchar_t *name)
{
    WCHAR className[64] = {};
    GetClassNameW(window, className, 64);
    return lstrcmpiW(className, name) == 0;
}

HWND FindIconControl(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG style = GetWindowLongW(child, GWL_STYLE);
        if (IsClass(child, L"Static") && (style & SS_TYPEMASK) == SS_ICON && (style & WS_VISIBLE))
            return child;
    }
    return nullptr;
}

std::string RecogniseIcon(HWND iconControl)
{
    RECT rect = {};
    GetWindowRect(iconControl, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return "none";
    ScreenPixels pixels(width, height);
    // The box may not have painted yet: paint it, and look again until one
    // stock icon matches exactly (bounded).
    for (int attempt = 0; attempt < kPaintAttempts; ++attempt) {
        RedrawWindow(iconControl, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::vector<DWORD> shown = pixels.FromScreen(rect.left, rect.top);
        for (const StockIcon &stock : kStockIcons) {
            std::vector<DWORD> drawn = pixels.FromIcon(LoadIconW(nullptr, stock.id), shown[0]);
            if (drawn == shown)
                return stock.name;
        }
        Sleep(10);
    }
    return "unknown";
}

} // namespace

HWND FindOkButton(HWND window)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsClass(child, L"Button") && WithoutMnemonic(WindowText(child)) == L"OK")
            return child;
    }
    return nullptr;
}

// A message box: a dialog with an IDOK button that is not the main dialog
// (the About box's OK button is IDCANCEL).  Its text is its static control
// that shows text, on every Win32 system the one with id 0xFFFF.
std::optional<MessageBoxReading> ReadMessageBox(HWND box)
{
    if (!box || !IsClass(box, L"#32770") || GetDlgItem(box, kHostListId) || !GetDlgItem(box, IDOK))
        return std::nullopt;
    MessageBoxReading reading;
    reading.caption = WindowText(box);
    if (HWND owner = GetWindow(box, GW_OWNER))
        reading.owner = WindowText(owner);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsClass(child, L"Static") &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            reading.text = WindowText(child);
            break;
        }
    }
    HWND iconControl = FindIconControl(box);
    reading.icon = iconControl ? RecogniseIcon(iconControl) : "none";
    reading.okButton = GetDlgItem(box, IDOK);
    return reading;
}

} // namespace wce::driver::win32
