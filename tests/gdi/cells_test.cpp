// How the screen becomes cells where a character display needs more than
// the pixels: a window over another owns every cell it touches, and the
// lines of a band (a list's rows) take one row of cells after another.
#include <windows.h>

#include "crt/utf8.h"
#include "gdi/cells.h"
#include "gdi/shapes.h"
#include "surface_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr wce::CellBlock kBlock{7, 13};

class Cells : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"CellsTest";
        ASSERT_NE(RegisterClassW(&wc), 0);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = u"CellsTestFace";
        ASSERT_NE(RegisterClassW(&wc), 0);
        LOGFONTW lf{};
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        wce::CopyUnits(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
        font = CreateFontIndirectW(&lf);
    }
    void TearDown() override
    {
        for (HWND made : windows)
            DestroyWindow(made);
        DeleteObject(font);
        UnregisterClassW(u"CellsTest", nullptr);
        UnregisterClassW(u"CellsTestFace", nullptr);
        wce::TheSurface().Fill(RECT{0, 0, wce::TheSurface().Width(), wce::TheSurface().Height()},
                               RGB(255, 255, 255));
    }

    HWND Make(const char16_t *cls, RECT r, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        HWND hwnd = CreateWindowExW(0, cls, u"", style, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(hwnd);
        UpdateWindow(hwnd);
        return hwnd;
    }

    // The shown top-level windows, the topmost first, as a display gives them.
    static std::vector<wce::CellWindow> Stack()
    {
        std::vector<wce::CellWindow> stack;
        EnumWindows(
            [](HWND hwnd, LPARAM lParam) -> BOOL {
                wce::CellWindow w{hwnd, {}, surface_probe::ClientOnScreen(hwnd)};
                if (IsWindowVisible(hwnd) && GetWindowRect(hwnd, &w.rect))
                    reinterpret_cast<std::vector<wce::CellWindow> *>(lParam)->push_back(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&stack));
        return stack;
    }

    static std::u16string Row(const wce::CellGrid &grid, int y)
    {
        std::u16string text;
        for (char32_t c : grid.RowText(y))
            wce::AppendUtf16(text, c);
        return text;
    }

    void Text(HDC dc, int x, int top, int height, const char16_t *text)
    {
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        RECT rc{x, top, 400, top + height};
        DrawTextW(dc, text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
    }

    std::vector<HWND> windows;
    HFONT font = nullptr;
};

// A box over a window whose text and check box fall, in cells, on the
// box's bottom edge and left edge: the box's frame and background keep
// those cells; the window shows only where the box does not reach.
TEST_F(Cells, AWindowOverAnotherOwnsEveryCellItTouches)
{
    HWND under = Make(u"CellsTest", RECT{0, 0, 210, 130});
    // The box covers columns 5 to 19 and rows 1 to 5 (pixels 65 to 77);
    // its pixels end at 70, above the middle of the text line below.
    HWND box = Make(u"CellsTestFace", RECT{35, 20, 140, 70}, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HDC dc = GetDC(under);
    Text(dc, 0, 66, 13, u"abcdefghijklmnopqrstuvwxyz");
    RECT check{28, 30, 41, 43}; // its middle left of the box, its right end in it
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    ReleaseDC(under, dc);

    wce::CellGrid grid = wce::RenderCells(wce::TheSurface(), kBlock, Stack());
    std::u16string edge = Row(grid, 5);
    ASSERT_GE(edge.size(), 21u) << "the text goes on right of the box";
    for (size_t x = 5; x <= 19; ++x)
        EXPECT_TRUE(edge[x] < u'a' || edge[x] > u'z')
            << "column " << x << ": " << wce::Utf8Of(edge);
    EXPECT_EQ(edge[12], u'\x2500') << wce::Utf8Of(edge);
    EXPECT_TRUE(edge[20] >= u'a' && edge[20] <= u'z') << wce::Utf8Of(edge);
    EXPECT_EQ(edge.substr(0, 2), u"ab");
    // The cell's centre lies below the box, in the window under it: it
    // stands for the box's nearest client pixel.
    EXPECT_EQ(grid.At(12, 5).background, GetSysColor(COLOR_BTNFACE));
    POINT at = grid.PixelOf(12, 5);
    RECT client = surface_probe::ClientOnScreen(box);
    EXPECT_TRUE(PtInRect(&client, at)) << at.x << "," << at.y;
    EXPECT_EQ(grid.At(25, 5).background, GetSysColor(COLOR_WINDOW));
    std::u16string left = Row(grid, 2);
    EXPECT_EQ(left.substr(4, 2), u"[\x2502") << wce::Utf8Of(left);

    // The window under the box, brought over it, takes the cells back.
    SetActiveWindow(under);
    UpdateWindow(under);
    dc = GetDC(under);
    Text(dc, 0, 66, 13, u"abcdefghijklmnopqrstuvwxyz");
    ReleaseDC(under, dc);
    grid = wce::RenderCells(wce::TheSurface(), kBlock, Stack());
    EXPECT_EQ(Row(grid, 5).substr(0, 21), u"abcdefghijklmnopqrstu") << wce::Utf8Of(Row(grid, 5));
}

// Lines of any pitch in cells of 13 pixels: line k of a band takes the
// k-th row of cells from the first line's, without a gap or a line on
// another's row; a line the band's cells have no room for is left out,
// and a click on a line's cell lands on that line.
TEST_F(Cells, LinesOfABandFollowOneAnotherWhateverTheirPitch)
{
    for (int pitch : {11, 13, 15, 17, 20, 26, 27}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        HWND list = Make(u"CellsTest", RECT{0, 0, 200, 150});
        HDC dc = GetDC(list);
        constexpr int kFirst = 19;
        RECT band{0, kFirst, 150, 150};
        wce::gdi::KeepLineBand(dc, band, kFirst, pitch, GetSysColor(COLOR_WINDOW));
        int lines = (150 - kFirst) / pitch;
        for (int k = 0; k < lines; ++k) {
            std::u16string text = u"line" + wce::Units(std::to_string(k));
            RECT box{2, kFirst + k * pitch, 18, kFirst + (k + 1) * pitch};
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (k % 2 ? DFCS_CHECKED : 0));
            Text(dc, 30, kFirst + k * pitch, pitch, text.c_str());
        }
        ReleaseDC(list, dc);

        wce::CellGrid grid = wce::RenderCells(wce::TheSurface(), kBlock, Stack());
        int first = (kFirst + pitch / 2) / kBlock.height;
        int last = 150 / kBlock.height - 1; // the rows wholly in the band
        for (int k = 0; k < lines; ++k) {
            std::u16string row = Row(grid, first + k);
            std::u16string text = u"line" + wce::Units(std::to_string(k));
            if (first + k > last) {
                EXPECT_EQ(row.find(u"line"), std::u16string::npos) << k << ": " << wce::Utf8Of(row);
                continue;
            }
            EXPECT_NE(row.find(text), std::u16string::npos) << k << ": " << wce::Utf8Of(row);
            EXPECT_EQ(row.substr(0, 3), k % 2 ? u"[x]" : u"[ ]") << k << ": " << wce::Utf8Of(row);
            POINT at = grid.PixelOf(6, first + k);
            EXPECT_GE(at.y, kFirst + k * pitch) << k;
            EXPECT_LT(at.y, kFirst + (k + 1) * pitch) << k;
        }
        for (int y = first + lines; y <= last; ++y)
            EXPECT_EQ(Row(grid, y), u"") << "row " << y << " below the lines";
        DestroyWindow(list);
        windows.clear();
    }
}

// A push button lower than two lines is a pair of brackets on the row of
// its middle, and its label stands between them, wherever a row's edge
// falls in the button (here the label's own middle is a pixel below the
// button's, as a font a little taller than the button's face leaves it).
TEST_F(Cells, AShortButtonsLabelStandsBetweenItsBrackets)
{
    for (int top = 13; top < 26; ++top) {
        SCOPED_TRACE("top " + std::to_string(top));
        HWND box = Make(u"CellsTestFace", RECT{0, 0, 200, 60});
        HDC dc = GetDC(box);
        RECT button{14, top, 77, top + 14};
        wce::gdi::DrawPushButtonFace(dc, button, wce::gdi::ButtonRole::Plain, false);
        Text(dc, 35, top + 2, 10, u"OK");
        ReleaseDC(box, dc);

        wce::CellGrid grid = wce::RenderCells(wce::TheSurface(), kBlock, Stack());
        int row = (top + top + 13) / 2 / kBlock.height;
        std::u16string text = Row(grid, row);
        EXPECT_EQ(text.substr(2, 1), u"[") << wce::Utf8Of(text);
        EXPECT_NE(text.find(u"OK"), std::u16string::npos) << wce::Utf8Of(text);
        DestroyWindow(box);
        windows.clear();
    }
}

} // namespace
