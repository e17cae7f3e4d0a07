// The program's own dialog templates, compiled by the resource compiler,
// through the dialog manager: the main dialog's layout in pixels, the texts
// of both dialogs in the cells of a terminal, the main dialog's tab order
// and keys, and the About box's icon from the module.
#include "dialog_test_support.h"
#include "platform_marks.h"
#if !defined(_WIN32)
#include "resource/module.h"
#include "surface_probe.h"
#endif

#include <commctrl.h>
#include <gtest/gtest.h>

#include "../../res/resource.h"

#include <string>
#include <vector>

#if !defined(_WIN32)
// The array is declared without a bound, so sizeof cannot measure it here and the size comes as a
// symbol of its own.
extern "C" const unsigned char wce_module_resources[];
extern "C" const unsigned int wce_module_resources_size;
#endif

using namespace dialog_test;

namespace
{

// The clicks PlainProc has seen, in order, as control id and notification code. It is global
// because the dialog procedure is a plain callback that gets no pointer to the fixture; SetUp
// empties it for each test.
std::vector<std::pair<WORD, WORD>> g_commands;

// Returning TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager, which the key
// test relies on. BN_CLICKED is zero, so the IDOK and IDCANCEL commands that the manager sends for
// Enter and Esc are recorded too, while an edit field's change and focus notifications are not. No
// command ends the dialog, so a test can go on pressing keys after IDOK or IDCANCEL.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class ProgramTemplates : public testing::Test
{
  protected:
    void SetUp() override
    {
#if defined(_WIN32)
        // The resource compiler's output is linked into the test program.
        instance = GetModuleHandleW(nullptr);
#else
        instance = wce::resource::RegisterModule(wce_module_resources, wce_module_resources_size);
#endif
        ASSERT_TRUE(instance);
        // The list view class has to be registered before a dialog that contains one is created,
        // or creating that control, and with it the dialog, would fail.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        g_commands.clear();
    }
    void TearDown() override
    {
        if (dialog) {
            DestroyWindow(dialog);
        }
    }
    // Creates the dialog modeless from its template in memory and stores it in the fixture, where
    // InDialog and TearDown find it. Only one is tracked at a time: destroy the previous one
    // before opening another. The pump lets the messages from showing it be handled before a test
    // reads focus or pixels.
    HWND Open(int id)
    {
        HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_DIALOG);
        auto *bytes = static_cast<const DLGTEMPLATE *>(LoadResource(instance, found));
        dialog = CreateDialogIndirectParamW(instance, bytes, nullptr, PlainProc, 0);
        if (dialog) {
            ShowWindow(dialog, SW_SHOW);
            Pump(dialog);
        }
        return dialog;
    }
    RECT InDialog(int id)
    {
        RECT rect;
        GetWindowRect(GetDlgItem(dialog, id), &rect);
        // GetWindowRect answers in screen coordinates. The RECT is passed as two points, so both
        // corners are moved into the dialog's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
};

TEST_F(ProgramTemplates, MainDialogLaysOutInPixels)
{
    ASSERT_TRUE(Open(IDD_MAIN));
    // Tahoma at 8 points, 96 pixels per inch: base units 6 by 13.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 387);  // 258 units
    EXPECT_EQ(client.bottom, 159); // 98 units
    struct Case {
        int id;
        RECT window;
    };
    // Position and size each scaled: x * 6 / 4, y * 13 / 8, rounded.
    const Case cases[] = {
        {IDC_LABEL_HOSTNAME, {6, 8, 65, 23}},    {IDC_HOSTNAME, {69, 7, 158, 27}},
        {IDC_LABEL_ADDRESS, {167, 10, 226, 25}}, {IDC_ADDRESS, {230, 8, 319, 28}},
        {IDC_HOSTLIST, {6, 36, 318, 150}},       {IDC_ADD, {330, 7, 380, 28}},
        {IDC_REMOVE, {330, 31, 380, 52}},        {IDC_IMPORT, {330, 55, 380, 76}},
        {IDC_ABOUT, {330, 89, 380, 110}},        {IDOK, {330, 114, 380, 135}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        RECT r = InDialog(c.id);
        EXPECT_EQ(r.left, c.window.left);
        EXPECT_EQ(r.top, c.window.top);
        EXPECT_EQ(r.right, c.window.right);
        EXPECT_EQ(r.bottom, c.window.bottom);
    }
    // The fields and the list have the sunken edge of WS_BORDER since
    // Windows 95: two pixels a side.
    GetClientRect(GetDlgItem(dialog, IDC_HOSTLIST), &client);
    EXPECT_EQ(client.right, 308);
    EXPECT_EQ(client.bottom, 110);
    // The main dialog has no owner to centre on: it stands in the middle of the screen.
    RECT window;
    GetWindowRect(dialog, &window);
    EXPECT_LE(std::abs(window.left + window.right - GetSystemMetrics(SM_CXSCREEN)), 1);
}

// What a terminal shows of the dialogs: labels whole, with their colons,
// where they fit their controls.  "Host Name:" is a pixel wider than its
// label with this face, and the label breaks it at the word as SS_LEFT
// does: "Host" shows, "Name:" falls below the control.
TEST_F(ProgramTemplates, TheDialogsTextsShowWholeInCells)
{
    LINUX_ONLY("reads the cells of our layer's character display");
#if !defined(_WIN32)
    ASSERT_TRUE(Open(IDD_MAIN));
    wce::CellGrid cells = surface_probe::Cells();
    auto rowOf = [&](int id) {
        RECT r = surface_probe::ClientOnScreen(GetDlgItem(dialog, id));
        return cells.RowText(
            surface_probe::CellOf(GetDlgItem(dialog, id), 0, (r.bottom - r.top) / 2).y);
    };
    std::u32string label = rowOf(IDC_LABEL_HOSTNAME);
    EXPECT_NE(label.find(U"Host "), std::u32string::npos);
    EXPECT_EQ(label.find(U"Name:"), std::u32string::npos);
    std::u32string row = rowOf(IDC_LABEL_ADDRESS);
    EXPECT_NE(row.find(U"IP Address:"), std::u32string::npos)
        << std::string(row.begin(), row.end());
    DestroyWindow(dialog);
    dialog = nullptr;

    ASSERT_TRUE(Open(IDD_ABOUT));
    cells = surface_probe::Cells();
    std::u32string all;
    for (int y = 0; y < cells.Height(); ++y)
        all += cells.RowText(y) + U"\n";
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            continue;
        char16_t text[128];
        GetWindowTextW(child, text, 128);
        std::u32string shown;
        for (const char16_t *c = text; *c; ++c)
            if (*c != u'&')
                shown.push_back(*c);
        EXPECT_NE(all.find(shown), std::u32string::npos)
            << "whole: " << std::string(shown.begin(), shown.end());
    }
#endif
}

// What the screen keeps for a character display is what it shows: the
// main dialog repainted thousands of times, its fields set, its rows
// ticked and its buttons pressed each time, keeps no more runs, shapes
// and hidden parts after the last repaint than after the first few, and
// shows the same cells.
TEST_F(ProgramTemplates, RepaintsKeepNoMoreThanTheScreenShows)
{
    LINUX_ONLY("reads what our layer's screen keeps for a character display");
#if !defined(_WIN32)
    ASSERT_TRUE(Open(IDD_MAIN));
    HWND list = GetDlgItem(dialog, IDC_HOSTLIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 140;
    column.pszText = const_cast<LPWSTR>(u"Host Name");
    SendMessageW(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    for (int row = 0; row < 30; ++row) {
        std::u16string name = u"host" + std::u16string(1, static_cast<char16_t>(u'a' + row % 26));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = name.data();
        SendMessageW(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    auto kept = [] {
        const wce::Surface &surface = wce::TheSurface();
        size_t count =
            surface.Runs().size() + surface.Shapes().size() + surface.Inversions().size();
        for (const wce::TextRun &run : surface.Runs())
            count += run.hidden.size();
        for (const wce::Shape &shape : surface.Shapes())
            count += shape.hidden.size();
        return count;
    };
    auto repaint = [&](int round) {
        SetDlgItemTextW(dialog, IDC_HOSTNAME, round % 2 ? u"odd.example" : u"even.example");
        SetDlgItemTextW(dialog, IDC_ADDRESS, round % 2 ? u"10.0.0.1" : u"10.0.0.2");
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
        state.state = INDEXTOSTATEIMAGEMASK(round % 2 + 1) | LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(round % 3),
                     reinterpret_cast<LPARAM>(&state));
        HWND button = GetDlgItem(dialog, round % 2 ? IDC_ADD : IDC_REMOVE);
        SendMessageW(button, BM_SETSTATE, TRUE, 0);
        UpdateWindow(dialog);
        SendMessageW(button, BM_SETSTATE, FALSE, 0);
        InvalidateRect(dialog, nullptr, TRUE);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            InvalidateRect(child, nullptr, TRUE);
        Pump(dialog);
    };
    for (int round = 0; round < 24; ++round)
        repaint(round);
    size_t early = kept();
    wce::CellGrid earlyCells = surface_probe::Cells();
    for (int round = 24; round < 3000; ++round)
        repaint(round);
    EXPECT_EQ(kept(), early);
    wce::CellGrid lateCells = surface_probe::Cells();
    for (int y = 0; y < earlyCells.Height(); ++y)
        EXPECT_EQ(lateCells.RowText(y), earlyCells.RowText(y)) << "row " << y;
#endif
}

TEST_F(ProgramTemplates, MainDialogKeys)
{
    ASSERT_TRUE(Open(IDD_MAIN));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_HOSTNAME));
    // The focus starts on the host name, so the list begins with the stop after it and ends by
    // wrapping round to it.
    const int order[] = {IDC_ADDRESS, IDC_HOSTLIST, IDC_ADD, IDC_REMOVE,
                         IDC_IMPORT,  IDC_ABOUT,    IDOK,    IDC_HOSTNAME};
    for (int id : order) {
        Press(VK_TAB);
        // The key is only queued until the pump offers it to IsDialogMessageW, which moves the
        // focus; without the pump the check would see the old one.
        Pump(dialog);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    // In the list, letters and arrows are the list's; Enter still means Add.
    Press(VK_TAB);
    Press(VK_TAB);
    Pump(dialog);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_HOSTLIST);
    Press('A');
    Press(VK_DOWN);
    Pump(dialog);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_HOSTLIST);
    EXPECT_TRUE(g_commands.empty());
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, IDC_ADD);
    g_commands.clear();
    // The mnemonic belongs to a label, which cannot take the focus, so it passes to the next
    // control, the edit field. No command is recorded for that.
    PressWith(VK_MENU, 'H');
    Pump(dialog);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_HOSTNAME);
    Type(TEXT("host"));
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, IDC_ADD) << "Enter in a field presses Add";
    PressWith(VK_MENU, 'I');
    Pump(dialog);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_ADDRESS);
    PressWith(VK_MENU, 'M');
    PressWith(VK_MENU, 'X');
    Pump(dialog);
    ASSERT_EQ(g_commands.size(), 3u);
    EXPECT_EQ(g_commands[1].first, IDC_IMPORT);
    EXPECT_EQ(g_commands[2].first, IDOK);
    Press(VK_ESCAPE);
    Pump(dialog);
    ASSERT_EQ(g_commands.size(), 4u);
    EXPECT_EQ(g_commands[3].first, IDCANCEL);
}

TEST_F(ProgramTemplates, AboutBoxShowsTheModuleIcon)
{
    ASSERT_TRUE(Open(IDD_ABOUT));
    HWND icon = GetWindow(dialog, GW_CHILD);
    ASSERT_TRUE(icon);
    EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0),
              reinterpret_cast<LRESULT>(LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP))));
    // The comparison above would also hold if both icons were null, so this one is needed as well.
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, IDCANCEL);
}

} // namespace
