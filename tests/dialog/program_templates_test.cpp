// The program's own dialog templates, compiled by the resource compiler,
// through the dialog manager: the main dialog's layout on the cell screen,
// its tab order and keys, and the About box's icon from the module.
#include "dialog_test_support.h"
#include "resource/module.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "../../res/resource.h"

#include <vector>

extern "C" const unsigned char wce_module_resources[];
extern "C" const unsigned int wce_module_resources_size;

using namespace dialog_test;

namespace
{

std::vector<std::pair<WORD, WORD>> g_commands;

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
        instance = wce::resource::RegisterModule(wce_module_resources, wce_module_resources_size);
        ASSERT_TRUE(instance);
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
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
};

TEST_F(ProgramTemplates, MainDialogLaysOutOnCells)
{
    ASSERT_TRUE(Open(IDD_MAIN));
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 65);  // 258 units
    EXPECT_EQ(client.bottom, 12); // 98 units
    struct Case {
        int id;
        RECT cells;
    };
    // Edges in dialog units, divided by 4 across and 8 down, rounded.
    const Case cases[] = {
        {IDC_LABEL_HOSTNAME, {1, 1, 11, 2}}, {IDC_HOSTNAME, {12, 1, 26, 2}},
        {IDC_LABEL_ADDRESS, {28, 1, 38, 2}}, {IDC_ADDRESS, {38, 1, 53, 2}},
        {IDC_HOSTLIST, {1, 3, 53, 12}},      {IDC_ADD, {55, 1, 63, 2}},
        {IDC_REMOVE, {55, 2, 63, 4}},        {IDC_IMPORT, {55, 4, 63, 6}},
        {IDC_ABOUT, {55, 7, 63, 9}},         {IDOK, {55, 9, 63, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        RECT r = InDialog(c.id);
        EXPECT_EQ(r.left, c.cells.left);
        EXPECT_EQ(r.top, c.cells.top);
        EXPECT_EQ(r.right, c.cells.right);
        EXPECT_EQ(r.bottom, c.cells.bottom);
    }
    // A one-line label shows what fits of its text rather than wrapping it away.
    HWND label = GetDlgItem(dialog, IDC_LABEL_ADDRESS);
    std::u16string shown;
    for (int x = 0; x < 10; ++x) {
        POINT p = ClientCell(label, x, 0);
        shown.push_back(wce::TheScreen().At(p.x, p.y).ch);
    }
    EXPECT_EQ(shown, u"IP Address");
    // The main dialog has no owner to centre on: it stands in the middle of the screen.
    RECT window;
    GetWindowRect(dialog, &window);
    EXPECT_LE(std::abs(window.left + window.right - GetSystemMetrics(SM_CXSCREEN)), 1);
}

TEST_F(ProgramTemplates, MainDialogKeys)
{
    ASSERT_TRUE(Open(IDD_MAIN));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_HOSTNAME));
    const int order[] = {IDC_ADDRESS, IDC_HOSTLIST, IDC_ADD, IDC_REMOVE,
                         IDC_IMPORT,  IDC_ABOUT,    IDOK,    IDC_HOSTNAME};
    for (int id : order) {
        Press(VK_TAB);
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
    PressWith(VK_MENU, 'H');
    Pump(dialog);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_HOSTNAME);
    Type(u"host");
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
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    Press(VK_RETURN);
    Pump(dialog);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].first, IDCANCEL);
}

} // namespace
