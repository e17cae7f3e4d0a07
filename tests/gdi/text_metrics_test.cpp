// Text metrics through the Win32 API alone, on a screen DC: the heights,
// average widths and advances of the dialogs' Tahoma at the sizes 8 points
// takes at 96 to 144 pixels per inch, regular and bold.  Built for Win32
// as well and run under Wine, where the same face is installed, so the
// figures are those the real rasterizer gives: each advance is the glyph's
// hinted advance in whole pixels, and the dialog base width follows from
// them.
#include <windows.h>

#include "platform_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const WCHAR Alphabet[] = TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

class TextMetrics : public ::testing::Test
{
  protected:
    void SetUp() override { dc = GetDC(nullptr); }
    void TearDown() override
    {
        if (previous)
            SelectObject(dc, previous);
        for (HFONT font : fonts)
            DeleteObject(font);
        ReleaseDC(nullptr, dc);
    }

    void Select(LONG height, LONG weight, LONG width = 0)
    {
        LOGFONTW lf{};
        lf.lfWidth = width;
        Select(lf, height, weight);
    }
    // `lf` made Tahoma of that height and weight, its other fields kept.
    void Select(LOGFONTW lf, LONG height, LONG weight)
    {
        lf.lfHeight = height;
        lf.lfWeight = weight;
        const WCHAR face[] = TEXT("Tahoma");
        for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i)
            lf.lfFaceName[i] = face[i];
        HFONT font = CreateFontIndirectW(&lf);
        ASSERT_TRUE(font);
        fonts.push_back(font);
        HGDIOBJ old = SelectObject(dc, font);
        if (!previous)
            previous = old;
    }
    int Extent(const WCHAR *text, int count)
    {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc, text, count, &size));
        return size.cx;
    }
    int Extent(const std::basic_string<WCHAR> &text)
    {
        return Extent(text.c_str(), static_cast<int>(text.size()));
    }

    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    std::vector<HFONT> fonts;
};

TEST_F(TextMetrics, HeightsWidthsAndTheAlphabetAtEachSize)
{
    struct Case {
        LONG height, weight;
        int tmHeight, ascent, descent, internalLeading, average;
        int alphabet; // the extent of A-Z a-z
        int baseWidth;
    };
    // -11 to -16: 8 points at 96, 105, 120, 130, 135 and 144 pixels per inch.
    const Case cases[] = {
        {-11, FW_NORMAL, 13, 11, 2, 2, 7, 330, 6}, {-12, FW_NORMAL, 14, 12, 2, 2, 7, 353, 7},
        {-13, FW_NORMAL, 16, 13, 3, 3, 8, 385, 7}, {-14, FW_NORMAL, 17, 14, 3, 3, 8, 410, 8},
        {-15, FW_NORMAL, 18, 15, 3, 3, 9, 427, 8}, {-16, FW_NORMAL, 19, 16, 3, 3, 10, 475, 9},
        {-11, FW_BOLD, 13, 11, 2, 2, 8, 376, 7},   {-12, FW_BOLD, 14, 12, 2, 2, 8, 400, 8},
        {-13, FW_BOLD, 16, 13, 3, 3, 9, 432, 8},   {-14, FW_BOLD, 17, 14, 3, 3, 10, 460, 9},
        {-15, FW_BOLD, 18, 15, 3, 3, 10, 485, 9},  {-16, FW_BOLD, 19, 16, 3, 3, 11, 537, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " weight " << c.weight);
        Select(c.height, c.weight);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.tmHeight);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmInternalLeading, c.internalLeading);
        EXPECT_EQ(tm.tmExternalLeading, 0);
        EXPECT_EQ(tm.tmAveCharWidth, c.average);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, Alphabet, 52, &size));
        EXPECT_EQ(size.cx, c.alphabet);
        EXPECT_EQ(size.cy, c.tmHeight);
        // The dialog base width, as the dialog manager takes it.
        EXPECT_EQ((size.cx / 26 + 1) / 2, c.baseWidth);
    }
}

TEST_F(TextMetrics, EveryPrintableCharacterAdvancesWholeHintedPixels)
{
    struct Case {
        LONG weight;
        std::vector<int> advances; // of ' ' to '~'
    };
    const Case cases[] = {
        {FW_NORMAL, {3, 3, 5, 8, 6, 12, 8, 3,  4,  4, 7, 9, 3, 4, 3, 4, 6, 6, 6, 6, 6, 6, 6, 6,
                     6, 6, 3, 4, 8, 8,  8, 5,  10, 7, 7, 7, 7, 6, 6, 7, 8, 4, 5, 7, 6, 9, 8, 8,
                     6, 8, 7, 6, 7, 7,  7, 10, 6,  7, 7, 4, 4, 4, 8, 6, 6, 7, 6, 6, 7, 7, 4, 7,
                     7, 3, 3, 6, 3, 9,  7, 6,  6,  7, 4, 5, 4, 7, 5, 8, 5, 5, 6, 5, 5, 5, 9}},
        {FW_BOLD, {3, 3, 6, 9, 7, 14, 9, 4,  5,  5, 8, 9, 3, 5, 3, 6,  7, 7, 7, 7, 7, 7,  7, 7,
                   7, 7, 4, 4, 9, 9,  9, 6,  11, 8, 8, 8, 8, 7, 6, 8,  9, 6, 6, 8, 6, 10, 9, 9,
                   7, 9, 8, 7, 7, 8,  7, 11, 8,  8, 8, 5, 6, 5, 9, 7,  6, 7, 7, 6, 8, 7,  4, 8,
                   8, 4, 4, 7, 4, 10, 7, 7,  7,  8, 5, 6, 5, 8, 6, 10, 7, 6, 6, 7, 7, 7,  9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight);
        Select(-11, c.weight);
        ASSERT_EQ(c.advances.size(), 95u);
        std::basic_string<WCHAR> all;
        int sum = 0;
        for (int i = 0; i < 95; ++i) {
            WCHAR ch = static_cast<WCHAR>(u' ' + i);
            EXPECT_EQ(Extent(&ch, 1), c.advances[static_cast<size_t>(i)])
                << "'" << static_cast<char>(ch) << "'";
            all += ch;
            sum += c.advances[static_cast<size_t>(i)];
        }
        // No kerning and no rounding across a run: the advances add up.
        EXPECT_EQ(Extent(all), sum);
    }
    // The main dialog's labels at 8 points.
    Select(-11, FW_NORMAL);
    EXPECT_EQ(Extent(TEXT("Host Name:")), 60);
    EXPECT_EQ(Extent(TEXT("IP Address:")), 58);
    EXPECT_EQ(Extent(TEXT(""), 0), 0);
}

TEST_F(TextMetrics, WidthScalesTheFaceToThatAverage)
{
    struct Case {
        LONG height, weight, width;
        int average, maxWidth;
        int alphabet; // the extent of A-Z a-z
        int label;    // of "Host Name:"
        int baseWidth;
    };
    // A width of 0, or the face's own average, leaves the face as it is;
    // another stretches the face across so that its average is that width,
    // the height unchanged.  Desktop Windows' System font's LOGFONT (16
    // high, bold, 7 wide) is among them, as is the main dialog's label font
    // at 120 and 130 pixels per inch with that font's width of 7, as the
    // label font has it on desktop Windows; a negative width counts as its
    // size.
    const Case cases[] = {
        {-11, FW_NORMAL, 0, 7, 16, 330, 60, 6},  {-11, FW_NORMAL, 7, 7, 16, 330, 60, 6},
        {-11, FW_NORMAL, 5, 5, 11, 253, 47, 5},  {-11, FW_NORMAL, 10, 10, 23, 488, 90, 9},
        {-11, FW_NORMAL, -5, 5, 11, 253, 47, 5}, {-11, FW_BOLD, 7, 7, 15, 352, 64, 7},
        {16, FW_BOLD, 0, 9, 20, 432, 77, 8},     {16, FW_BOLD, 7, 7, 16, 358, 65, 7},
        {16, FW_BOLD, 12, 12, 27, 593, 107, 11}, {-16, FW_NORMAL, 3, 3, 7, 163, 31, 3},
        {-13, FW_NORMAL, 7, 7, 17, 357, 67, 7},  {-14, FW_NORMAL, 7, 7, 18, 375, 70, 7},
    };
    std::basic_string<WCHAR> printable;
    for (int i = 0; i < 95; ++i)
        printable += static_cast<WCHAR>(u' ' + i);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "height " << c.height << " weight " << c.weight << " width " << c.width);
        Select(c.height, c.weight);
        TEXTMETRICW natural{};
        ASSERT_TRUE(GetTextMetricsW(dc, &natural));
        Select(c.height, c.weight, c.width);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, natural.tmHeight);
        EXPECT_EQ(tm.tmAscent, natural.tmAscent);
        EXPECT_EQ(tm.tmAveCharWidth, c.average);
        EXPECT_EQ(tm.tmMaxCharWidth, c.maxWidth);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, Alphabet, 52, &size));
        EXPECT_EQ(size.cx, c.alphabet);
        EXPECT_EQ(size.cy, natural.tmHeight);
        EXPECT_EQ((size.cx / 26 + 1) / 2, c.baseWidth);
        EXPECT_EQ(Extent(TEXT("Host Name:")), c.label);
        // Each advance is scaled and rounded on its own: a run adds up.
        int sum = 0;
        for (WCHAR ch : printable)
            sum += Extent(&ch, 1);
        EXPECT_EQ(Extent(printable), sum);
    }
}

// The stock system font is the device's: Tahoma from the defaults of
// HKLM\System\GDI\SysFnt (no such key on a test device), 14 pixels a
// line, regular, with no width of its own.
TEST_F(TextMetrics, TheSystemFontIsTheDevicesTahoma)
{
    DIFFERS_ON_WIN32("desktop Windows' system font is System, 16 high, 7 wide and bold");
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(std::basic_string<WCHAR>(lf.lfFaceName), TEXT("Tahoma"));
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, Alphabet, 52, &size));
    EXPECT_EQ((size.cx / 26 + 1) / 2, 7);
    SelectObject(dc, old);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(7, 14));
    // The desktop's other stock fonts are none of the device's.
    EXPECT_EQ(GetStockObject(ANSI_VAR_FONT), nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), nullptr);
}

// The main dialog's label font keeps every field of the stock system font
// but its height, face and weight, so it has the system font's width: none.
// At every density from 72 to 192 pixels per inch it measures as the face
// at that height, at its own width.
TEST_F(TextMetrics, TheLabelFontHasTheFacesOwnWidthAt72To192PixelsPerInch)
{
    DIFFERS_ON_WIN32("desktop Windows' system font is 7 wide, and the label font inherits it");
    for (int dpi : {72, 96, 105, 120, 130, 144, 168, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " pixels per inch");
        LOGFONTW lf{};
        ASSERT_TRUE(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf));
        // As the program computes it: 8.25 points, through single precision.
        auto height = -static_cast<LONG>(static_cast<float>(dpi * 8.25 / 72));
        Select(lf, height, FW_NORMAL);
        TEXTMETRICW inherited{};
        ASSERT_TRUE(GetTextMetricsW(dc, &inherited));
        int labelWidth = Extent(TEXT("Host Name:"));
        int alphabet = Extent(Alphabet, 52);
        Select(height, FW_NORMAL);
        TEXTMETRICW own{};
        ASSERT_TRUE(GetTextMetricsW(dc, &own));
        EXPECT_EQ(inherited.tmAveCharWidth, own.tmAveCharWidth);
        EXPECT_EQ(inherited.tmHeight, own.tmHeight);
        EXPECT_EQ(labelWidth, Extent(TEXT("Host Name:")));
        EXPECT_EQ(alphabet, Extent(Alphabet, 52));
    }
}

} // namespace
