#include "driver/observer.h"

#include "driver/program_windows.h"
#include "driver/text.h"
#include "gdi/gdi_diag.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

namespace wce::driver
{

namespace
{

Observation Fail(std::string message)
{
    return {{}, std::move(message)};
}

std::wstring ItemText(HWND list, int row, int column)
{
    WCHAR text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::string RowLine(HWND list, int row)
{
    auto state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                                LVIS_STATEIMAGEMASK | LVIS_SELECTED));
    UINT image = (state & LVIS_STATEIMAGEMASK) >> 12;
    std::string line = image == 2 ? "[x] " : image == 1 ? "[ ] " : "[?] ";
    line += EncodeUtf8(ItemText(list, row, 0)) + " " + EncodeUtf8(ItemText(list, row, 1));
    if (state & LVIS_SELECTED)
        line += " *";
    return line;
}

Observation Show()
{
    HWND dialog = FindMainDialog();
    if (!dialog)
        return Fail("the main dialog is not on the screen");
    HWND list = GetDlgItem(dialog, IdHostList);
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int selected = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    Observation out;
    out.lines.push_back("rows " + std::to_string(rows) + " selected " +
                        (selected < 0 ? std::string("none") : std::to_string(selected)));
    for (int row = 0; row < rows; ++row)
        out.lines.push_back(RowLine(list, row));
    out.lines.push_back("hostname " + Quote(WindowText(GetDlgItem(dialog, IdHostName))) +
                        " address " + Quote(WindowText(GetDlgItem(dialog, IdAddress))));
    return out;
}

// "NAME" followed by the bytes in hex, when there are any.
std::string WithBytes(std::string name, const std::vector<BYTE> &data)
{
    if (!data.empty()) {
        name += ' ';
        name += HexBytes(data);
    }
    return name;
}

std::string ValueData(DWORD type, const std::vector<BYTE> &data)
{
    switch (type) {
    case REG_BINARY:
        return WithBytes("binary", data);
    case REG_DWORD:
        if (data.size() == 4) {
            DWORD value = 0;
            std::memcpy(&value, data.data(), 4);
            char text[16];
            std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
            return std::string("dword ") + text;
        }
        break;
    case REG_SZ: {
        std::wstring text(reinterpret_cast<const WCHAR *>(data.data()),
                          data.size() / sizeof(WCHAR));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return "sz " + Quote(text);
    }
    default:
        break;
    }
    return WithBytes("type" + std::to_string(type), data);
}

void ListKey(HKEY key, const std::wstring &path, std::vector<std::string> &lines)
{
    std::vector<WCHAR> name(16384);
    std::vector<BYTE> data(65536);
    bool anyValue = false;
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG result = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                    data.data(), &dataSize);
        if (result != ERROR_SUCCESS)
            break;
        std::wstring valueName(name.data(), nameLength);
        std::vector<BYTE> bytes(data.begin(), data.begin() + dataSize);
        lines.push_back(EncodeUtf8(path) + " " +
                        (valueName.empty() ? std::string("@") : EncodeUtf8(valueName)) + " " +
                        ValueData(type, bytes));
        anyValue = true;
    }
    if (!anyValue)
        lines.push_back(EncodeUtf8(path));
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        LONG result =
            RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS)
            break;
        std::wstring subkeyName(name.data(), nameLength);
        HKEY subkey = nullptr;
        if (RegOpenKeyExW(key, subkeyName.c_str(), 0, 0, &subkey) != ERROR_SUCCESS) {
            lines.push_back(EncodeUtf8(path + L"\\" + subkeyName) + " (cannot be opened)");
            continue;
        }
        ListKey(subkey, path + L"\\" + subkeyName, lines);
        RegCloseKey(subkey);
    }
}

Observation Registry()
{
    Observation out;
    for (const wchar_t *set : {L"Hosts", L"HostsInactive"}) {
        HKEY key = nullptr;
        std::wstring path = std::wstring(L"Comm\\Tcpip\\") + set;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key) != ERROR_SUCCESS)
            continue;
        ListKey(key, set, out.lines);
        RegCloseKey(key);
    }
    return out;
}

Observation Active()
{
    HWND active = GetActiveWindow();
    return {{"active " + CaptionOf(active)}, std::nullopt};
}

std::string FocusName(HWND focus)
{
    if (!focus)
        return "none";
    if (focus == GetActiveWindow())
        return "window";
    int id = GetDlgCtrlID(focus);
    if (IsMainDialog(GetParent(focus))) {
        switch (id) {
        case IdHostName:
            return "hostname";
        case IdAddress:
            return "address";
        case IdHostList:
            return "list";
        case IdAdd:
            return "add";
        case IdRemove:
            return "remove";
        case IdImport:
            return "import";
        case IdAbout:
            return "about";
        case IdExit:
            return "exit";
        default:
            break;
        }
    } else if (IsLabelled(focus, L"OK")) {
        return "ok";
    }
    return "id " + std::to_string(id);
}

Observation Focus()
{
    return {{"focus " + FocusName(GetFocus())}, std::nullopt};
}

Observation LabelFont(long id)
{
    HWND dialog = FindMainDialog();
    if (!dialog)
        return Fail("the main dialog is not on the screen");
    HWND label = GetDlgItem(dialog, static_cast<int>(id));
    if (!label)
        return Fail("the main dialog has no control " + std::to_string(id));
    LOGFONTW font{};
    if (!gdi::LastTextFont(label, &font))
        return Fail("control " + std::to_string(id) + " has painted no text");
    return {{"font height " + std::to_string(font.lfHeight) + " face " + Quote(font.lfFaceName) +
             " weight " + std::to_string(font.lfWeight)},
            std::nullopt};
}

Observation GdiObjects()
{
    return {{"gdiobjects " + std::to_string(gdi::LiveObjectCount())}, std::nullopt};
}

std::string IconName(HWND box)
{
    struct StockIcon {
        LPCWSTR id;
        const char *name;
    };
    const StockIcon icons[] = {
        {IDI_HAND, "error"},
        {IDI_ASTERISK, "information"},
        {IDI_EXCLAMATION, "warning"},
        {IDI_QUESTION, "question"},
    };
    for (HWND child : ChildWindows(box)) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        if (!icon || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        for (const auto &stock : icons) {
            if (icon == LoadIconW(nullptr, stock.id))
                return stock.name;
        }
        return "unknown";
    }
    return "none";
}

// The message text: the box's static control that shows text.
std::wstring MessageText(HWND box)
{
    for (HWND child : ChildWindows(box)) {
        if (IsOfClass(child, L"static") &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            return WindowText(child);
    }
    return {};
}

} // namespace

std::vector<std::string> DescribeMessageBox(HWND box)
{
    return {"message owner " + CaptionOf(GetWindow(box, GW_OWNER)) + " caption " + CaptionOf(box) +
                " icon " + IconName(box),
            "text " + Quote(MessageText(box))};
}

Observation Observe(const Step &step)
{
    switch (step.command) {
    case Command::Show:
        return Show();
    case Command::Registry:
        return Registry();
    case Command::Active:
        return Active();
    case Command::Focus:
        return Focus();
    case Command::LabelFont:
        return LabelFont(step.number);
    case Command::GdiObjects:
        return GdiObjects();
    default:
        return Fail("not an observation");
    }
}

} // namespace wce::driver
