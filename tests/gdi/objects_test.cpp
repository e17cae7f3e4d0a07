// GDI objects: stock objects, the system font's LOGFONT, the lifetime of
// created objects with the live count that shows leaks, device caps from
// the device's settings, and system colours.
#include <windows.h>

#include "crt/utf8.h"
#include "device/device.h"
#include "gdi/gdi_diag.h"

#include "scratch_device.h"
#include "unit_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

TEST(GdiObjects, StockObjectsHaveTheirTypesAndSurviveDeletion)
{
    const std::pair<int, DWORD> stock[] = {
        {WHITE_BRUSH, OBJ_BRUSH},      {LTGRAY_BRUSH, OBJ_BRUSH},
        {GRAY_BRUSH, OBJ_BRUSH},       {DKGRAY_BRUSH, OBJ_BRUSH},
        {BLACK_BRUSH, OBJ_BRUSH},      {NULL_BRUSH, OBJ_BRUSH},
        {WHITE_PEN, OBJ_PEN},          {BLACK_PEN, OBJ_PEN},
        {NULL_PEN, OBJ_PEN},           {OEM_FIXED_FONT, OBJ_FONT},
        {ANSI_FIXED_FONT, OBJ_FONT},   {ANSI_VAR_FONT, OBJ_FONT},
        {SYSTEM_FONT, OBJ_FONT},       {DEVICE_DEFAULT_FONT, OBJ_FONT},
        {SYSTEM_FIXED_FONT, OBJ_FONT}, {DEFAULT_GUI_FONT, OBJ_FONT},
    };
    size_t live = wce::gdi::LiveObjectCount();
    for (auto [index, type] : stock) {
        HGDIOBJ object = GetStockObject(index);
        ASSERT_NE(object, nullptr) << index;
        EXPECT_EQ(GetStockObject(index), object) << "one shared handle";
        EXPECT_EQ(GetObjectType(object), type) << index;
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(GetObjectType(object), type) << "a stock object is never deleted";
    }
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live);
}

TEST(GdiObjects, SystemFontDescribesItselfAndGetObjectCopiesAtMostTheBuffer)
{
    HGDIOBJ font = GetStockObject(SYSTEM_FONT);
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTW lf;
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_TEXT_EQ(lf.lfFaceName, u"System");
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    LOGFONTW part;
    std::memset(&part, 0x5A, sizeof part);
    EXPECT_EQ(GetObjectW(font, 8, &part), 8);
    EXPECT_EQ(part.lfHeight, 16);
    EXPECT_EQ(part.lfWidth, lf.lfWidth);
    EXPECT_EQ(part.lfEscapement, 0x5A5A5A5A) << "copied past the buffer";
    EXPECT_EQ(GetObjectW(nullptr, sizeof lf, &lf), 0);
}

TEST(GdiObjects, CreatedObjectsCountUntilDeletedAndSelectedOnesAreKept)
{
    size_t live = wce::gdi::LiveObjectCount();
    LOGFONTW lf;
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfHeight = -13;
    wce::CopyUnits(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    ASSERT_TRUE(font && brush && pen);
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live + 3);
    LOGFONTW back;
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_TEXT_EQ(back.lfFaceName, u"Tahoma");
    LOGBRUSH lb;
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));

    HDC hdc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    EXPECT_EQ(oldFont, GetStockObject(SYSTEM_FONT));
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(font)) << "a selected font is not deleted";
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(SelectObject(hdc, oldFont), font);
    EXPECT_TRUE(DeleteObject(font));
    ReleaseDC(nullptr, hdc); // releasing the DC lets go of the brush
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live + 1) << "the pen is still alive: a leak shows";
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live);

    // Deleted handles stay dead, even once their slots are used again.
    HBRUSH reused = CreateSolidBrush(RGB(9, 9, 9));
    EXPECT_NE(reused, brush);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), 0);
    EXPECT_FALSE(DeleteObject(pen));
    HDC other = GetDC(nullptr);
    EXPECT_EQ(SelectObject(other, font), nullptr);
    ReleaseDC(nullptr, other);
    DeleteObject(reused);
}

class DeviceCaps : public ::testing::TestWithParam<std::pair<const char *, int>>
{
};

// The density is the one device.conf gave when the device was opened; the
// file changed while the device runs changes nothing until the next open.
TEST_P(DeviceCaps, LogPixelsComeFromTheSettingsTheDeviceOpenedWith)
{
    auto [line, expected] = GetParam();
    test_support::ScratchDevice device("ferrowyn-caps");
    ASSERT_FALSE(device.Base().empty());
    std::ofstream(device.Base() / "device.conf", std::ios::trunc) << line;
    HDC hdc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), expected);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), expected);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), GetSystemMetrics(SM_CYSCREEN));

    std::ofstream(device.Base() / "device.conf", std::ios::trunc) << "logpixelsy=200\n";
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), expected);
    std::filesystem::remove(device.Base() / "device.conf");
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), expected);
    ReleaseDC(nullptr, hdc);
}

INSTANTIATE_TEST_SUITE_P(Settings, DeviceCaps,
                         ::testing::Values(std::make_pair("", 96),
                                           std::make_pair("logpixelsy=120\n", 120),
                                           std::make_pair("# a comment\nlogpixelsy = 130\n", 130),
                                           std::make_pair("logpixelsy=nonsense\n", 96)));

TEST(SystemColours, IndexesWorkWithAndWithoutTheFlag)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW & ~SYS_COLOR_INDEX_FLAG), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(8), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetSysColor(15));
    size_t live = wce::gdi::LiveObjectCount();
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(GetSysColorBrush(5), brush);
    LOGBRUSH lb;
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH)) << "system brushes stay";
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live);
    EXPECT_EQ(GetSysColorBrush(1000), nullptr);
}

} // namespace
