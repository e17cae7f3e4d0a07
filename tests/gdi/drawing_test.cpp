// Drawing into the cell screen through window DCs: text with mnemonics,
// alignment and ellipsis, clipping to the client area and under higher
// windows, shapes, and the font a window last drew its text with.
#include <windows.h>

#include "crt/utf8.h"
#include "window/display.h"
#include "gdi/gdi_diag.h"

#include "unit_text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class Drawing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"DrawingTest";
        ASSERT_NE(RegisterClassW(&wc), 0);
        window = Make(RECT{10, 5, 40, 10});
        hdc = GetDC(window);
    }
    void TearDown() override
    {
        ReleaseDC(window, hdc);
        for (HWND made : windows)
            DestroyWindow(made);
        UnregisterClassW(u"DrawingTest", nullptr);
        wce::TheScreen().Clear();
    }

    HWND Make(RECT r, HWND parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        HWND hwnd = CreateWindowExW(0, u"DrawingTest", u"", style, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }

    // The client row of `window` as text, trailing blanks removed.
    std::u16string Row(int y, int from = 0, int count = 30)
    {
        std::u16string text;
        for (int x = from; x < from + count; ++x) {
            const wce::Cell &cell = wce::TheScreen().At(10 + x, 5 + y);
            if (!cell.continuation)
                text.push_back(cell.ch);
        }
        return text.erase(text.find_last_not_of(u' ') + 1);
    }
    uint8_t Attributes(int x, int y) { return wce::TheScreen().At(10 + x, 5 + y).attributes; }

    std::vector<HWND> windows;
    HWND window = nullptr;
    HDC hdc = nullptr;
};

TEST_F(Drawing, DrawTextUnderlinesTheMnemonicAndDoublesAmpersands)
{
    RECT r{0, 0, 30, 1};
    SetBkMode(hdc, TRANSPARENT);
    EXPECT_EQ(DrawTextW(hdc, u"&Host Name:", -1, &r, DT_SINGLELINE | DT_LEFT), 1);
    EXPECT_EQ(Row(0), u"Host Name:");
    EXPECT_TRUE(Attributes(0, 0) & wce::CellUnderline);
    for (int x = 1; x < 10; ++x)
        EXPECT_FALSE(Attributes(x, 0) & wce::CellUnderline) << x;
    RECT r2{0, 1, 30, 2};
    DrawTextW(hdc, u"Fish && Chips &x", -1, &r2, DT_SINGLELINE);
    EXPECT_EQ(Row(1), u"Fish & Chips x");
    EXPECT_FALSE(Attributes(5, 1) & wce::CellUnderline);
    EXPECT_TRUE(Attributes(13, 1) & wce::CellUnderline);
    RECT r3{0, 2, 30, 3};
    DrawTextW(hdc, u"&raw", -1, &r3, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(Row(2), u"&raw");
}

TEST_F(Drawing, DrawTextAlignsCalculatesAndShortens)
{
    struct Case {
        UINT format;
        const char16_t *text;
        std::u16string row;
    };
    const Case cases[] = {
        {DT_SINGLELINE | DT_CENTER, u"mid", u"   mid"},
        {DT_SINGLELINE | DT_RIGHT, u"end", u"       end"},
        {DT_SINGLELINE | DT_END_ELLIPSIS, u"a very long text", u"a very ..."},
        {DT_SINGLELINE, u"a very long text", u"a very lon"}, // clipped to the rectangle
    };
    for (const Case &c : cases) {
        RECT clear{0, 0, 30, 5};
        FillRect(hdc, &clear, GetSysColorBrush(COLOR_WINDOW));
        RECT r{0, 0, 10, 1};
        DrawTextW(hdc, c.text, -1, &r, c.format);
        EXPECT_EQ(Row(0), c.row) << wce::Utf8Of(c.text);
    }
    RECT calc{2, 1, 2, 1};
    EXPECT_EQ(DrawTextW(hdc, u"&Wide\x4E2D", -1, &calc, DT_SINGLELINE | DT_CALCRECT), 1);
    EXPECT_EQ(calc.right, 2 + 6);
    EXPECT_EQ(calc.bottom, 2);
    EXPECT_EQ(Row(1), u"") << "DT_CALCRECT draws nothing";
    RECT tall{0, 0, 10, 5};
    EXPECT_EQ(DrawTextW(hdc, u"v", -1, &tall, DT_SINGLELINE | DT_VCENTER), 3);
    EXPECT_EQ(Row(2), u"v");
    RECT lines{0, 0, 10, 5};
    EXPECT_EQ(DrawTextW(hdc, u"one two three", -1, &lines, DT_WORDBREAK | DT_CALCRECT), 2);
}

TEST_F(Drawing, TextIsClippedToTheClientAreaAndUnderHigherWindows)
{
    HWND cover = Make(RECT{20, 5, 25, 6}); // above `window`, columns 10..14 of its row 0
    HDC coverDc = GetDC(cover);
    ExtTextOutW(coverDc, 0, 0, 0, nullptr, u"CCCCC", 5, nullptr);
    ReleaseDC(cover, coverDc);
    std::u16string line(40, u'x');
    ExtTextOutW(hdc, -3, 0, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
    EXPECT_EQ(Row(0), u"xxxxxxxxxxCCCCCxxxxxxxxxxxxxxx");
    EXPECT_EQ(wce::TheScreen().At(9, 5).ch, u' ') << "left of the client area";
    EXPECT_EQ(wce::TheScreen().At(40, 5).ch, u' ') << "right of the client area";
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(hdc,
                                      u"a\x4E2D"
                                      u"b",
                                      3, &size));
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 1);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(hdc, &tm));
    EXPECT_EQ(tm.tmHeight, 1);
    EXPECT_EQ(tm.tmAveCharWidth, 1);
}

TEST_F(Drawing, ChildrenClipOutOnlyWithClipChildren)
{
    HWND parent = Make(RECT{0, 15, 10, 17}, nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = Make(RECT{2, 0, 4, 1}, parent, WS_CHILD | WS_VISIBLE);
    ASSERT_NE(child, nullptr);
    HDC pdc = GetDC(parent);
    ExtTextOutW(pdc, 0, 0, 0, nullptr, u"pppppppppp", 10, nullptr);
    ReleaseDC(parent, pdc);
    EXPECT_EQ(wce::TheScreen().RowText(15).substr(0, 10), U"pp  pppppp");
}

// What a window lying over others hid is painted again when it goes: the
// parent's background first, then the frames and insides of its children.
TEST_F(Drawing, UncoveredChildrenGetTheirFramesBack)
{
    HWND parent = Make(RECT{0, 15, 20, 20});
    HWND child = Make(RECT{2, 1, 8, 4}, parent, WS_CHILD | WS_VISIBLE | WS_BORDER);
    ASSERT_NE(child, nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    auto topLine = [] {
        std::u16string text;
        for (int x = 2; x < 8; ++x)
            text.push_back(wce::TheScreen().At(x, 16).ch);
        return text;
    };
    const std::u16string top = u"\x250C\x2500\x2500\x2500\x2500\x2510";
    ASSERT_EQ(topLine(), top);
    HWND cover = Make(RECT{1, 15, 12, 20});
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    DestroyWindow(cover);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(topLine(), top);
    EXPECT_EQ(wce::TheScreen().At(2, 17).ch, u'\x2502');
    EXPECT_EQ(wce::TheScreen().At(7, 17).ch, u'\x2502');
}

TEST_F(Drawing, ColoursAndModesApplyToCells)
{
    RECT all{0, 0, 30, 5};
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(hdc, RGB(200, 0, 0));
    SetBkColor(hdc, RGB(0, 0, 200));
    EXPECT_EQ(GetTextColor(hdc), RGB(200, 0, 0));
    EXPECT_EQ(SetBkMode(hdc, OPAQUE), OPAQUE);
    ExtTextOutW(hdc, 0, 0, 0, nullptr, u"o", 1, nullptr);
    SetBkMode(hdc, TRANSPARENT);
    ExtTextOutW(hdc, 1, 0, 0, nullptr, u"t", 1, nullptr);
    const wce::Cell &opaque = wce::TheScreen().At(10, 5);
    const wce::Cell &transparent = wce::TheScreen().At(11, 5);
    EXPECT_EQ(opaque.foreground, RGB(200, 0, 0));
    EXPECT_EQ(opaque.background, RGB(0, 0, 200));
    EXPECT_EQ(transparent.background, RGB(255, 255, 255)) << "kept the background below";
    RECT fill{0, 1, 3, 2};
    FillRect(hdc, &fill, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(wce::TheScreen().At(12, 6).background, GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(Drawing, ShapesOnTheGrid)
{
    RECT box{0, 0, 3, 1};
    EXPECT_TRUE(DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(Row(0), u"[x]");
    EXPECT_TRUE(DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(Row(0), u"[ ]");
    Rectangle(hdc, 0, 1, 4, 4);
    EXPECT_EQ(Row(1), u"\x250C\x2500\x2500\x2510");
    EXPECT_EQ(Row(2), u"\x2502  \x2502");
    EXPECT_EQ(Row(3), u"\x2514\x2500\x2500\x2518");
    RECT focus{5, 0, 8, 1};
    DrawFocusRect(hdc, &focus);
    EXPECT_TRUE(Attributes(6, 0) & wce::CellReverse);
    DrawFocusRect(hdc, &focus);
    EXPECT_FALSE(Attributes(6, 0) & wce::CellReverse) << "a second call takes it away";
}

TEST_F(Drawing, IconsShowTheirGlyphInTheirCells)
{
    HICON hand = LoadIconW(nullptr, IDI_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(DrawIcon(hdc, 2, 1, hand));
    EXPECT_EQ(wce::TheScreen().At(10 + 3, 5 + 1).ch, u'X');
    HICON info = LoadIconW(nullptr, IDI_ASTERISK);
    EXPECT_TRUE(DrawIcon(hdc, 2, 1, info));
    EXPECT_EQ(wce::TheScreen().At(10 + 3, 5 + 1).ch, u'i');
    EXPECT_FALSE(DrawIcon(hdc, 0, 0, reinterpret_cast<HICON>(GetStockObject(WHITE_BRUSH))));
}

TEST_F(Drawing, TheFontOfTheLastTextIsRememberedPerWindow)
{
    LOGFONTW lf;
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    wce::CopyUnits(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HWND other = Make(RECT{0, 20, 5, 21});
    EXPECT_FALSE(wce::gdi::LastTextFont(other, nullptr));
    HGDIOBJ old = SelectObject(hdc, font);
    RECT r{0, 0, 10, 1};
    DrawTextW(hdc, u"label", -1, &r, DT_SINGLELINE);
    SelectObject(hdc, old);
    LOGFONTW used;
    ASSERT_TRUE(wce::gdi::LastTextFont(window, &used));
    EXPECT_EQ(used.lfHeight, -11);
    EXPECT_TEXT_EQ(used.lfFaceName, u"Tahoma");
    EXPECT_FALSE(Attributes(0, 0) & wce::CellBold);
    ExtTextOutW(hdc, 0, 0, 0, nullptr, u"bold", 4, nullptr);
    ASSERT_TRUE(wce::gdi::LastTextFont(window, &used));
    EXPECT_TEXT_EQ(used.lfFaceName, u"System");
    EXPECT_TRUE(Attributes(0, 0) & wce::CellBold) << "the system font is bold";
    EXPECT_TRUE(DeleteObject(font));
}

} // namespace
