// Drawing into the pixel surface through window DCs: fonts measured in
// pixels, glyphs as the face's bitmaps draw them, text with mnemonics,
// alignment and ellipsis, clipping to the client area and under higher
// windows, shapes, the caption's close box, the font a window last drew
// its text with, and how the surface becomes cells.
#include <windows.h>

#include "gdi/cells.h"
#include "window/display.h"
#include "crt/utf8.h"
#include "device/device.h"
#include "gdi/gdi_diag.h"
#include "surface_probe.h"

#include "unit_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace
{

// Checks what GDI calls through a window's DC leave in the shared surface: pixels, and the lists
// of text runs, shapes and inversions kept with them. SetUp makes a window and selects a small
// Tahoma into its DC; the tests draw, then read the newest run or shape, single pixels, or rows of
// cells rendered from the surface. Make records each window so that TearDown can destroy it. The
// surface outlives a test, so TearDown also paints it white for the next one.
class Drawing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        // A class brush can be a system colour index plus one; the one keeps index 0 apart from a
        // null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"DrawingTest";
        ASSERT_NE(RegisterClassW(&wc), 0);
        // The popup has no border, so its client area is the whole 210 by 65 pixels: 30 columns by
        // 5 rows of 7 by 13 cells, with its corner on a cell boundary.
        window = Make(RECT{70, 65, 280, 130});
        hdc = GetDC(window);
        SelectObject(hdc, DialogFont());
    }
    void TearDown() override
    {
        ReleaseDC(window, hdc);
        // Results aren't checked, since a handle may be dead by its turn: a parent takes its
        // children with it, and one test destroys its cover itself.
        for (HWND made : windows)
            DestroyWindow(made);
        // A class can't be unregistered while a window of it exists, so this follows the loop.
        UnregisterClassW(u"DrawingTest", nullptr);
        wce::TheSurface().Fill(RECT{0, 0, wce::TheSurface().Width(), wce::TheSurface().Height()},
                               RGB(255, 255, 255));
    }

    // Tahoma at 8 points and 96 pixels per inch, as dialogs ask for it.
    static HFONT DialogFont(LONG height = -11, LONG weight = FW_NORMAL)
    {
        // Fonts are kept by height and weight for the whole process and never deleted, so tests
        // can ask for the same one repeatedly.
        static std::vector<std::pair<std::pair<LONG, LONG>, HFONT>> made;
        for (const auto &[key, font] : made)
            if (key == std::make_pair(height, weight))
                return font;
        LOGFONTW lf{};
        // Negative means character height rather than cell height: 8 * 96 / 72 is 10.7, rounded to
        // 11.
        lf.lfHeight = height;
        lf.lfWeight = weight;
        wce::CopyUnits(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&lf);
        made.push_back({{height, weight}, font});
        return font;
    }
    // Measures with the font selected at the moment of the call, so an expected width holds only
    // for text drawn with that same font.
    int Extent(const char16_t *text)
    {
        SIZE size{};
        GetTextExtentPoint32W(hdc, text, static_cast<int>(std::char_traits<char16_t>::length(text)),
                              &size);
        return size.cx;
    }

    // The rectangle is in screen pixels for a popup, but relative to the parent's client area for
    // a WS_CHILD window.
    HWND Make(RECT r, HWND parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
    {
        HWND hwnd = CreateWindowExW(0, u"DrawingTest", u"", style, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }

    // The last run drawn.
    static const wce::TextRun &LastRun() { return wce::TheSurface().Runs().back(); }
    // Needs at least one shape on the surface, as back() on an empty list is undefined.
    static const wce::Shape &LastShape() { return wce::TheSurface().Shapes().back(); }
    // A row of the screen in cells of 7 by 13 pixels, trailing blanks removed.
    static std::u32string CellRow(int row)
    {
        return wce::RenderCells(wce::TheSurface(), wce::CellBlock{7, 13}).RowText(row);
    }

    // In order of creation, so parents come before their children.
    std::vector<HWND> windows;
    HWND window = nullptr;
    HDC hdc = nullptr;
};

TEST_F(Drawing, FontsAreMeasuredInDevicePixels)
{
    struct Case {
        LONG height, weight;
        int tmHeight, ascent, descent;
    };
    // 8 points at 96, 120 and 130 pixels per inch, and the system font.
    const Case cases[] = {
        {-11, FW_NORMAL, 13, 11, 2},
        {-13, FW_NORMAL, 16, 13, 3},
        {-14, FW_NORMAL, 17, 14, 3},
        {16, FW_BOLD, 16, 13, 3},
    };
    for (const Case &c : cases) {
        SelectObject(hdc, DialogFont(c.height, c.weight));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(hdc, &tm));
        EXPECT_EQ(tm.tmHeight, c.tmHeight) << c.height;
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
        EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
        EXPECT_GT(tm.tmAveCharWidth, 0);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(hdc, u"Wi", 2, &size));
        EXPECT_EQ(size.cy, c.tmHeight);
        EXPECT_EQ(size.cx, Extent(u"W") + Extent(u"i")) << "advances add up";
        EXPECT_GT(Extent(u"W"), Extent(u"i")) << "a proportional face";
    }
    SelectObject(hdc, DialogFont());
    // The dialog base width: the alphabet's extent over 52, rounded.
    int alphabet = Extent(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ((alphabet / 26 + 1) / 2, 6);
    EXPECT_EQ(Extent(u""), 0);
}

TEST_F(Drawing, DrawTextUnderlinesTheMnemonicAndDoublesAmpersands)
{
    RECT r{0, 0, 200, 13};
    SetBkMode(hdc, TRANSPARENT);
    // The return value is the height of the text, one line of 13 pixels.
    EXPECT_EQ(DrawTextW(hdc, u"&Host Name:", -1, &r, DT_SINGLELINE | DT_LEFT), 13);
    EXPECT_EQ(LastRun().text, u"Host Name:");
    EXPECT_TRUE(LastRun().attributes[0] & wce::CellUnderline);
    for (size_t i = 1; i < LastRun().text.size(); ++i)
        EXPECT_FALSE(LastRun().attributes[i] & wce::CellUnderline) << i;
    // From the left edge of the first character to the right edge of the last, the run is as wide
    // as the text without its ampersand.
    EXPECT_EQ(LastRun().right.back() - LastRun().x.front(), Extent(u"Host Name:"));
    RECT r2{0, 13, 200, 26};
    DrawTextW(hdc, u"Fish && Chips &x", -1, &r2, DT_SINGLELINE);
    EXPECT_EQ(LastRun().text, u"Fish & Chips x");
    // Index 5 is the literal ampersand made from the doubled one; index 13 is the x, which had the
    // single one.
    EXPECT_FALSE(LastRun().attributes[5] & wce::CellUnderline);
    EXPECT_TRUE(LastRun().attributes[13] & wce::CellUnderline);
    RECT r3{0, 26, 200, 39};
    DrawTextW(hdc, u"&raw", -1, &r3, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(LastRun().text, u"&raw");
}

TEST_F(Drawing, DrawTextAlignsCalculatesAndShortens)
{
    RECT client = surface_probe::ClientOnScreen(window);
    const int width = 60;
    struct Case {
        UINT format;
        const char16_t *text;
        std::u16string shown;
        int left; // of the run, in the client area
    };
    const Case cases[] = {
        {DT_SINGLELINE | DT_CENTER, u"mid", u"mid", (width - Extent(u"mid")) / 2},
        {DT_SINGLELINE | DT_RIGHT, u"end", u"end", width - Extent(u"end")},
        {DT_SINGLELINE | DT_END_ELLIPSIS, u"a very long text", u"a very lon...", 0},
        {DT_SINGLELINE, u"a very long text", u"a very long text", 0}, // clipped
    };
    for (const Case &c : cases) {
        RECT r{0, 0, width, 13};
        DrawTextW(hdc, c.text, -1, &r, c.format);
        EXPECT_EQ(LastRun().text, c.shown) << c.format;
        EXPECT_EQ(LastRun().x.front() - client.left, c.left) << c.format;
        EXPECT_EQ(LastRun().clip.right - client.left, width) << c.format;
    }
    EXPECT_LE(Extent(u"a very lon..."), width);
    EXPECT_GT(Extent(u"a very long..."), width) << "the ellipsis keeps all that fits";
    RECT calc{2, 1, 2, 1};
    size_t runs = wce::TheSurface().Runs().size();
    EXPECT_EQ(DrawTextW(hdc, u"&Wide", -1, &calc, DT_SINGLELINE | DT_CALCRECT), 13);
    EXPECT_EQ(calc.right, 2 + Extent(u"Wide"));
    EXPECT_EQ(calc.bottom, 1 + 13);
    EXPECT_EQ(wce::TheSurface().Runs().size(), runs) << "DT_CALCRECT draws nothing";
    RECT tall{0, 0, 100, 53};
    EXPECT_EQ(DrawTextW(hdc, u"v", -1, &tall, DT_SINGLELINE | DT_VCENTER), 20 + 13);
    EXPECT_EQ(LastRun().top - client.top, 20);
    RECT lines{0, 0, Extent(u"one two") + 1, 60};
    EXPECT_EQ(DrawTextW(hdc, u"one two three", -1, &lines, DT_WORDBREAK | DT_CALCRECT), 26);
}

TEST_F(Drawing, TextIsClippedToTheClientAreaAndUnderHigherWindows)
{
    RECT client = surface_probe::ClientOnScreen(window);
    // Made after the fixture's window, so it lies above it, over client columns 50 to 79.
    HWND cover = Make(RECT{client.left + 50, client.top, client.left + 80, client.top + 13});
    HDC coverDc = GetDC(cover);
    RECT coverAll{0, 0, 30, 13};
    FillRect(coverDc, &coverAll, GetSysColorBrush(COLOR_HIGHLIGHT));
    ReleaseDC(cover, coverDc);
    RECT all{0, 0, 300, 60};
    // Goes across the cover as well; the highlight pixels checked further down show that neither
    // this fill nor the text reached it.
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    // Taken before the text is drawn, for comparison afterwards.
    uint32_t outside = wce::TheSurface().Pixel(client.left - 1, client.top);
    std::u16string line(80, u'x');
    // Starting at -3 puts part of the first letter left of the client area, where clipping must
    // stop it.
    ExtTextOutW(hdc, -3, 0, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
    const wce::TextRun &run = LastRun();
    EXPECT_TRUE(EqualRect(&run.clip, &client)) << "clipped to the client area";
    ASSERT_EQ(run.hidden.size(), 1u) << "and under the higher window";
    EXPECT_EQ(run.hidden[0].left, client.left + 50);
    auto differs = [](int x, int y) {
        return wce::TheSurface().Pixel(x, y) != wce::PixelOf(GetSysColor(COLOR_WINDOW));
    };
    // One pixel that differs from the background is enough, so the check doesn't depend on the
    // shapes of the letters.
    bool inked = false;
    for (int y = client.top; y < client.top + 13; ++y)
        for (int x = client.left; x < client.left + 50; ++x)
            inked = inked || differs(x, y);
    EXPECT_TRUE(inked) << "the text is drawn";
    // ASSERT ends the test at the first wrong pixel instead of reporting up to 390 of them.
    for (int y = client.top; y < client.top + 13; ++y)
        for (int x = client.left + 50; x < client.left + 80; ++x)
            ASSERT_EQ(wce::TheSurface().Pixel(x, y), wce::PixelOf(GetSysColor(COLOR_HIGHLIGHT)))
                << "under the higher window at " << x << "," << y;
    for (int y = client.top; y < client.top + 13; ++y)
        ASSERT_EQ(wce::TheSurface().Pixel(client.left - 1, y), outside)
            << "left of the client area";
}

TEST_F(Drawing, ChildrenClipOutOnlyWithClipChildren)
{
    int top = 300;
    // The same scene runs twice, without and with the style. Each parent is 40 pixels high and the
    // next starts 50 lower, so they don't overlap.
    for (DWORD clip : {DWORD{0}, DWORD{WS_CLIPCHILDREN}}) {
        HWND parent = Make(RECT{0, top, 100, top + 40}, nullptr, WS_POPUP | WS_VISIBLE | clip);
        top += 50;
        HWND child = Make(RECT{20, 0, 40, 10}, parent, WS_CHILD | WS_VISIBLE);
        ASSERT_NE(child, nullptr);
        HDC pdc = GetDC(parent);
        RECT all{0, 0, 100, 40};
        FillRect(pdc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
        ReleaseDC(parent, pdc);
        // Point (5, 5) of the child is (25, 5) of the parent, inside the parent's fill. Only
        // WS_CLIPCHILDREN keeps the fill off it.
        bool painted = surface_probe::FilledAt(child, 5, 5) == GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_EQ(painted, clip == 0) << clip;
        // This point is left of the child, so it is filled in both rounds.
        EXPECT_EQ(surface_probe::FilledAt(parent, 5, 5), GetSysColor(COLOR_HIGHLIGHT));
    }
}

// What a window lying over others hid is painted again when it goes: the
// parent's background first, then the frames and insides of its children.
TEST_F(Drawing, UncoveredChildrenGetTheirFramesBack)
{
    HWND parent = Make(RECT{0, 195, 140, 260});
    // The child's corner is at screen pixel (14, 208): 14 / 7 is column 2 and 208 / 13 is row 16.
    HWND child = Make(RECT{14, 13, 56, 52}, parent, WS_CHILD | WS_VISIBLE | WS_BORDER);
    ASSERT_NE(child, nullptr);
    MSG msg;
    // Painting waits in the message queue, so the queue is emptied before the cells are read.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    // Cells of 7 by 13 pixels: the child's frame spans columns 2 to 7 of
    // rows 16 to 18.
    const std::u32string top = U"  \x250C\x2500\x2500\x2500\x2500\x2510";
    ASSERT_EQ(CellRow(16), top);
    // Spans columns 1 to 11 and rows 15 to 19, which hides the child completely.
    HWND cover = Make(RECT{7, 195, 84, 260});
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    // The cover shows only its blank background, and CellRow removes trailing blanks, so nothing
    // is left.
    EXPECT_EQ(CellRow(16), U"");
    DestroyWindow(cover);
    // Without this round the windows below would not yet have handled their paint messages.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(CellRow(16), top);
    EXPECT_EQ(CellRow(17), U"  \x2502    \x2502");
}

TEST_F(Drawing, ColoursAndModesApplyToPixelsAndRuns)
{
    RECT all{0, 0, 200, 60};
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(hdc, RGB(200, 0, 0));
    SetBkColor(hdc, RGB(0, 0, 200));
    EXPECT_EQ(GetTextColor(hdc), RGB(200, 0, 0));
    // SetBkMode returns the previous mode, and a DC starts out opaque.
    EXPECT_EQ(SetBkMode(hdc, OPAQUE), OPAQUE);
    ExtTextOutW(hdc, 0, 0, 0, nullptr, u"o", 1, nullptr);
    EXPECT_TRUE(LastRun().opaque);
    EXPECT_EQ(LastRun().foreground, RGB(200, 0, 0));
    EXPECT_EQ(LastRun().background, RGB(0, 0, 200));
    EXPECT_EQ(surface_probe::FilledAt(window, 0, 0), RGB(0, 0, 200)) << "the cell of the text";
    SetBkMode(hdc, TRANSPARENT);
    ExtTextOutW(hdc, 20, 0, 0, nullptr, u"t", 1, nullptr);
    EXPECT_FALSE(LastRun().opaque);
    EXPECT_EQ(surface_probe::FilledAt(window, 20, 0), GetSysColor(COLOR_WINDOW))
        << "kept the background below";
    RECT fill{0, 20, 30, 30};
    FillRect(hdc, &fill, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    // The right and bottom edges are outside the fill: (29, 29) is its last pixel, and column 30
    // keeps the window colour.
    EXPECT_EQ(surface_probe::PixelAt(window, 29, 29), wce::PixelOf(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(surface_probe::PixelAt(window, 30, 29), wce::PixelOf(GetSysColor(COLOR_WINDOW)));
}

TEST_F(Drawing, ShapesArePixelsAndKeptForCharacterDisplays)
{
    RECT box{0, 0, 16, 16};
    EXPECT_TRUE(DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(LastShape().kind, wce::ShapeKind::Check);
    EXPECT_TRUE(LastShape().on);
    // The box is 13 pixels wide although the rectangle given is 16.
    EXPECT_EQ(LastShape().rect.right - LastShape().rect.left, 13);
    EXPECT_TRUE(DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_FALSE(LastShape().on);
    // Both boxes have the same place, so the second takes over the entry in the list.
    EXPECT_EQ(wce::TheSurface().Shapes().size(), 1u) << "the new box replaced the old one";
    // A pixel near the middle of the box, back to the window colour once the check mark is gone.
    EXPECT_EQ(surface_probe::PixelAt(window, 6, 7), wce::PixelOf(GetSysColor(COLOR_WINDOW)));
    Rectangle(hdc, 20, 0, 60, 30);
    EXPECT_EQ(LastShape().kind, wce::ShapeKind::Frame);
    EXPECT_EQ(surface_probe::PixelAt(window, 20, 10), wce::PixelOf(RGB(0, 0, 0)));
    // Right and bottom are exclusive, so a rectangle to (60, 30) has its last border pixel at (59,
    // 29). The default pen is black and the default brush white.
    EXPECT_EQ(surface_probe::PixelAt(window, 59, 29), wce::PixelOf(RGB(0, 0, 0)));
    EXPECT_EQ(surface_probe::PixelAt(window, 30, 10), wce::PixelOf(RGB(255, 255, 255)));
    RECT focus{70, 0, 100, 16};
    uint32_t before = surface_probe::PixelAt(window, 70, 0);
    // A focus rectangle inverts pixels, so drawing it again at the same place restores them and
    // drops the entry from the list.
    DrawFocusRect(hdc, &focus);
    EXPECT_EQ(wce::TheSurface().Inversions().size(), 1u);
    EXPECT_NE(surface_probe::PixelAt(window, 70, 0), before);
    DrawFocusRect(hdc, &focus);
    EXPECT_TRUE(wce::TheSurface().Inversions().empty()) << "a second call takes it away";
    EXPECT_EQ(surface_probe::PixelAt(window, 70, 0), before);
}

// A shape or a run drawn again where it lies takes the earlier one's
// place; the earlier one stays wherever it would still show some of
// itself, and the cells are those of both drawn one after the other.
TEST_F(Drawing, WhatIsDrawnAgainInItsPlaceReplacesTheEarlier)
{
    RECT client = surface_probe::ClientOnScreen(window);
    auto frame = [this](UINT sides) {
        return [this, sides] {
            RECT r{10, 5, 60, 40};
            DrawEdge(hdc, &r, EDGE_SUNKEN, sides);
        };
    };
    auto text = [this](int x, const char16_t *line, LONG weight = FW_NORMAL) {
        return [this, x, line, weight] {
            SelectObject(hdc, DialogFont(-11, weight));
            SetBkMode(hdc, TRANSPARENT);
            ExtTextOutW(hdc, x, 45, 0, nullptr, line,
                        static_cast<UINT>(std::char_traits<char16_t>::length(line)), nullptr);
            SelectObject(hdc, DialogFont());
        };
    };
    // A window over the frame's right half, painted (over the frame) or not yet.
    auto cover = [this, client](bool painted) {
        return [this, client, painted] {
            HWND over = Make(RECT{client.left + 35, client.top, client.left + 90, client.top + 60});
            if (painted)
                UpdateWindow(over);
        };
    };
    auto none = [] {};
    struct Case {
        const char *what;
        std::function<void()> first, between, second;
        size_t kept; // of the two
    };
    const Case cases[] = {
        {"the same frame", frame(BF_RECT), none, frame(BF_RECT), 1},
        {"a frame of more sides", frame(BF_TOP), none, frame(BF_RECT), 1},
        {"a frame of fewer sides", frame(BF_RECT), none, frame(BF_TOP), 2},
        {"the same frame, under a window painted over both", frame(BF_RECT), cover(true),
         frame(BF_RECT), 1},
        {"the same frame, under a window not painted yet", frame(BF_RECT), cover(false),
         frame(BF_RECT), 2},
        {"the same text", text(0, u"abc"), none, text(0, u"abc"), 1},
        {"the same text a pixel further", text(0, u"abc"), none, text(1, u"abc"), 2},
        {"other text", text(0, u"abc"), none, text(0, u"abd"), 2},
        {"the same text in bold", text(0, u"abc"), none, text(0, u"abc", FW_BOLD), 2},
    };
    auto kept = [client] {
        size_t count = 0;
        for (const wce::TextRun &run : wce::TheSurface().Runs())
            count += run.clip.left >= client.left && run.clip.right <= client.right;
        for (const wce::Shape &shape : wce::TheSurface().Shapes())
            count += shape.rect.left >= client.left && shape.rect.right <= client.right;
        return count;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RECT all{0, 0, 300, 80};
        FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
        ASSERT_EQ(kept(), 0u);
        c.first();
        c.between();
        size_t before = kept();
        c.second();
        EXPECT_EQ(kept(), before - 1 + c.kept);
        for (HWND made : windows)
            if (made != window)
                DestroyWindow(made);
        windows.resize(1);
    }
}

TEST_F(Drawing, IconsAreDrawnAndKeepTheirGlyph)
{
    HICON hand = LoadIconW(nullptr, IDI_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(DrawIcon(hdc, 2, 1, hand));
    EXPECT_EQ(LastShape().kind, wce::ShapeKind::Icon);
    // The glyph is the character kept with the icon: X for the hand and i for the asterisk.
    EXPECT_EQ(LastShape().glyph, u'X');
    EXPECT_EQ(LastShape().rect.right - LastShape().rect.left, GetSystemMetrics(SM_CXICON));
    bool drawn = false;
    // Scans the 32 by 32 pixels from (2, 1) for anything that isn't white.
    for (int y = 1; y < 33; ++y)
        for (int x = 2; x < 34; ++x)
            drawn =
                drawn || surface_probe::PixelAt(window, x, y) != wce::PixelOf(RGB(255, 255, 255));
    EXPECT_TRUE(drawn);
    HICON info = LoadIconW(nullptr, IDI_ASTERISK);
    EXPECT_TRUE(DrawIcon(hdc, 2, 1, info));
    EXPECT_EQ(LastShape().glyph, u'i');
    // A brush handle is not an icon, so the call must refuse it.
    EXPECT_FALSE(DrawIcon(hdc, 0, 0, reinterpret_cast<HICON>(GetStockObject(WHITE_BRUSH))));
}

// The rules of RenderCells, on cells of 7 by 13 pixels; the window's
// client area starts at pixel (70, 65): column 10, row 5.
TEST_F(Drawing, RunsBecomeCellsByTheRules)
{
    struct Case {
        const char *what;
        int x;    // where the text starts in the client area
        int clip; // the right edge of its clip rectangle
        const char16_t *text;
        std::u32string row;
    };
    // The first text starts at pixel 70 + 15 = 85, and 85 / 7 is column 12. The last one is
    // clipped at pixel 100, inside column 14, so columns 10 to 14 hold four characters and the
    // ellipsis.
    const Case cases[] = {
        {"in the cell of its pixel", 15, 200, u"abc", U"            abc"},
        {"fits its pixels, not its cells: runs on", 0, 0, u"IP Address:", U"          IP Address:"},
        {"cut in pixels: kept to its cells", 0, 30, u"a long label", U"          a lo\x2026"},
    };
    for (const Case &c : cases) {
        // Filling the client area clears the previous case's text from the row.
        RECT all{0, 0, 210, 65};
        FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
        int width = Extent(c.text);
        // A clip of 0 in the table stands for the exact width of the text, so no pixel of it is
        // cut.
        RECT clip{c.x, 0, c.clip ? c.clip : c.x + width, 13};
        ExtTextOutW(hdc, c.x, 0, ETO_CLIPPED, &clip, c.text,
                    static_cast<UINT>(std::char_traits<char16_t>::length(c.text)), nullptr);
        EXPECT_EQ(CellRow(5), c.row) << c.what;
    }
    // A run stops before the next one, marks the cut and keeps a blank cell.
    RECT all{0, 0, 210, 65};
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    ExtTextOutW(hdc, 0, 0, 0, nullptr, u"first words", 11, nullptr);
    // Pixel 70 + 35 = 105 is column 15. Column 14 stays blank, which leaves columns 10 to 13 for
    // "fir" and the ellipsis.
    ExtTextOutW(hdc, 35, 0, 0, nullptr, u"next", 4, nullptr);
    EXPECT_EQ(CellRow(5), U"          fir\x2026 next");
    // A frame lower than two lines is a pair of brackets on its middle row,
    // and text inside starts after the bracket.
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    // The frame is 20 pixels high, less than two rows of 13, and 70 wide, which makes 10 cells
    // with the brackets. The text starts at pixel 72, in the bracket's own column, so it moves one
    // cell to the right.
    Rectangle(hdc, 0, 13, 70, 33);
    ExtTextOutW(hdc, 2, 16, 0, nullptr, u"field", 5, nullptr);
    EXPECT_EQ(CellRow(6), U"          [field   ]");
}

// The device draws text in black and white: each pixel of a glyph is the
// text colour or left as it was.  fontsmoothing=1 in device.conf smooths
// the glyphs made from then on (a size no other test draws).
TEST_F(Drawing, TextIsBlackAndWhiteUnlessTheDeviceSmoothsIt)
{
    auto shades = [&](LONG height) {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
        SelectObject(hdc, DialogFont(height));
        SetTextColor(hdc, RGB(0, 0, 0));
        SetBkMode(hdc, TRANSPARENT);
        ExtTextOutW(hdc, 2, 2, 0, nullptr, u"Rowing ace", 10, nullptr);
        SelectObject(hdc, DialogFont());
        std::set<COLORREF> seen;
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        for (LONG y = 0; y < client.bottom; ++y)
            for (LONG x = 0; x < client.right; ++x)
                seen.insert(wce::TheSurface().Pixel(origin.x + x, origin.y + y) & 0xFFFFFF);
        return seen.size();
    };
    EXPECT_EQ(shades(-29), 2u) << "white and black only";
    ASSERT_TRUE(wce::device::SetSetting("fontsmoothing", "1"));
    size_t smoothed = shades(-31);
    ASSERT_TRUE(wce::device::SetSetting("fontsmoothing", "0"));
    EXPECT_GT(smoothed, 2u) << "greys at the glyphs' edges";
    EXPECT_EQ(shades(-33), 2u);
}

// At the dialogs' 11 pixels the face has a strike of its own bitmaps,
// regular and bold, and the glyphs are those bitmaps, as the device's
// rasterizer (and Wine) draws them, not the outline hinted for black and
// white: the ascenders stand 9 pixels above the baseline (the outline's 8),
// a bold stem is 2 pixels wide (the outline's 1).  Each glyph stands at
// the hinted advance the text is measured by, not at the bitmap's own (an
// 'e' of 6): the second 'e' of "ee" 7 pixels after the first, its ink 12
// wide in an extent of 14, so a caret placed by the widths meets the ink.
TEST_F(Drawing, GlyphsAtElevenPixelsAreTheFacesOwnBitmaps)
{
    struct Case {
        const char16_t *text;
        LONG weight;
        int inkLeft, inkWidth, inkAbove, inkRows; // inkAbove: rows above the baseline
        int extent;
    };
    const Case cases[] = {
        {u"d", FW_NORMAL, 0, 5, 9, 9, 7}, {u"l", FW_NORMAL, 0, 1, 9, 9, 3},
        {u"b", FW_NORMAL, 0, 5, 9, 9, 6}, {u"l", FW_BOLD, 0, 2, 9, 9, 4},
        {u"H", FW_BOLD, 0, 7, 8, 8, 9},   {u"ee", FW_NORMAL, 0, 12, 6, 6, 14},
    };
    RECT client{};
    GetClientRect(window, &client);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << wce::Utf8Of(c.text) << "\" weight " << c.weight);
        FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
        SelectObject(hdc, DialogFont(-11, c.weight));
        SetTextColor(hdc, RGB(0, 0, 0));
        SetBkMode(hdc, TRANSPARENT);
        const int penX = 10, top = 10, baseline = top + 11;
        int length = static_cast<int>(std::char_traits<char16_t>::length(c.text));
        ExtTextOutW(hdc, penX, top, 0, nullptr, c.text, length, nullptr);
        EXPECT_EQ(Extent(c.text), c.extent);
        SelectObject(hdc, DialogFont());
        RECT ink{client.right, client.bottom, 0, 0};
        for (LONG y = 0; y < client.bottom; ++y)
            for (LONG x = 0; x < client.right; ++x)
                if ((surface_probe::PixelAt(window, x, y) & 0xFFFFFF) == RGB(0, 0, 0)) {
                    ink.left = std::min(ink.left, x);
                    ink.top = std::min(ink.top, y);
                    ink.right = std::max(ink.right, x + 1);
                    ink.bottom = std::max(ink.bottom, y + 1);
                }
        EXPECT_EQ(ink.left - penX, c.inkLeft);
        EXPECT_EQ(ink.right - ink.left, c.inkWidth);
        EXPECT_EQ(baseline - ink.top, c.inkAbove);
        EXPECT_EQ(ink.bottom - ink.top, c.inkRows);
    }
}

// The caption's close box is a frame control: the face in a raised edge
// of two lines each side, the outer light above and left and dark shadow
// below and right, the inner highlight and shadow; the cross in its middle.
TEST_F(Drawing, TheCloseBoxIsRaisedByTwoLines)
{
    HWND framed =
        Make(RECT{300, 20, 500, 120}, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    UpdateWindow(framed);
    RECT r{};
    GetWindowRect(framed, &r);
    int frame = GetSystemMetrics(SM_CXDLGFRAME);
    int bar = GetSystemMetrics(SM_CYCAPTION) - 1;
    // The box: the bar's height from its right end, 2 pixels inside it.
    RECT box{r.right - frame - bar, r.top + frame + 2, r.right - frame - 2,
             r.top + frame + bar - 2};
    auto colours = [](auto at, int from, int to) {
        std::vector<COLORREF> seen;
        for (int i = from; i < to; ++i)
            if (COLORREF c = at(i) & 0xFFFFFF; seen.empty() || seen.back() != c)
                seen.push_back(c);
        return seen;
    };
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT),
                   face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW), ink = GetSysColor(COLOR_BTNTEXT);
    // Across and down the box, clear of the cross.
    const std::vector<COLORREF> edges{light, highlight, face, shadow, dark};
    EXPECT_EQ(colours([&](int x) { return wce::TheSurface().Pixel(x, box.top + 3); }, box.left,
                      box.right),
              edges);
    EXPECT_EQ(colours([&](int y) { return wce::TheSurface().Pixel(box.left + 3, y); }, box.top,
                      box.bottom),
              edges);
    int inked = 0;
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x)
            inked += (wce::TheSurface().Pixel(x, y) & 0xFFFFFF) == ink;
    EXPECT_GT(inked, 4) << "the cross";
    // The corners: the outer lines' ends, the dark shadow over the light.
    EXPECT_EQ(wce::TheSurface().Pixel(box.right - 1, box.top) & 0xFFFFFF, dark);
    EXPECT_EQ(wce::TheSurface().Pixel(box.left, box.bottom - 1) & 0xFFFFFF, dark);
    EXPECT_EQ(wce::TheSurface().Pixel(box.right - 2, box.top + 1) & 0xFFFFFF, shadow);
}

TEST_F(Drawing, TheFontOfTheLastTextIsRememberedPerWindow)
{
    LOGFONTW lf;
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    wce::CopyUnits(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HWND other = Make(RECT{0, 200, 50, 213});
    EXPECT_FALSE(wce::gdi::LastTextFont(other, nullptr));
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    HGDIOBJ old = SelectObject(hdc, font);
    RECT r{0, 0, 100, 13};
    DrawTextW(hdc, u"label", -1, &r, DT_SINGLELINE);
    SelectObject(hdc, old);
    LOGFONTW used;
    ASSERT_TRUE(wce::gdi::LastTextFont(window, &used));
    EXPECT_EQ(used.lfHeight, -11);
    EXPECT_EQ(std::u16string(used.lfFaceName), u"Tahoma");
    EXPECT_FALSE(LastRun().attributes[0] & wce::CellBold);
    ExtTextOutW(hdc, 0, 0, 0, nullptr, u"system", 6, nullptr);
    ASSERT_TRUE(wce::gdi::LastTextFont(window, &used));
    EXPECT_EQ(std::u16string(used.lfFaceName), u"Tahoma");
    EXPECT_EQ(used.lfHeight, 14) << "the system font";
    EXPECT_FALSE(LastRun().attributes[0] & wce::CellBold) << "the system font is regular";
    EXPECT_TRUE(DeleteObject(font));
}

} // namespace
