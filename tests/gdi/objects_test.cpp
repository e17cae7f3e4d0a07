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

// Each entry pairs a stock index with the type GetObjectType must report. Both the handle and its
// type are checked again after use, so a stock object that was recreated or freed would show.
TEST(GdiObjects, StockObjectsHaveTheirTypesAndSurviveDeletion)
{
    // Those Windows CE has: the brushes, the pens, the system font and the
    // default palette.  The desktop's fixed, variable, device and GUI
    // fonts are not among them.
    const std::pair<int, DWORD> stock[] = {
        {WHITE_BRUSH, OBJ_BRUSH},  {LTGRAY_BRUSH, OBJ_BRUSH},  {GRAY_BRUSH, OBJ_BRUSH},
        {DKGRAY_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH},   {NULL_BRUSH, OBJ_BRUSH},
        {WHITE_PEN, OBJ_PEN},      {BLACK_PEN, OBJ_PEN},       {NULL_PEN, OBJ_PEN},
        {SYSTEM_FONT, OBJ_FONT},   {DEFAULT_PALETTE, OBJ_PAL},
    };
    // Taken before the loop and compared at the end, so that neither fetching a stock object nor
    // asking to delete one may move the live count.
    size_t live = wce::gdi::LiveObjectCount();
    for (auto [index, type] : stock) {
        HGDIOBJ object = GetStockObject(index);
        ASSERT_NE(object, nullptr) << index;
        EXPECT_EQ(GetStockObject(index), object) << "one shared handle";
        EXPECT_EQ(GetObjectType(object), type) << index;
        // The call reports success but frees nothing, so its result alone proves little; the type
        // query that follows shows the handle still works.
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(GetObjectType(object), type) << "a stock object is never deleted";
    }
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    // An index without a stock object, a negative one included, gives null rather than some
    // substitute font.
    for (int none : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT,
                     SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT, 9, -1, 18})
        EXPECT_EQ(GetStockObject(none), nullptr) << none;
    // For a palette GetObjectW gives the number of entries as a single WORD, not a structure, so
    // the buffer and the returned size are both two bytes.
    WORD entries = 0;
    EXPECT_EQ(GetObjectW(GetStockObject(DEFAULT_PALETTE), sizeof entries, &entries),
              static_cast<int>(sizeof entries));
    EXPECT_EQ(entries, 20) << "the static colours";
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live);
}

TEST(GdiObjects, SystemFontIsTheDevicesDefaultAndNothingIsWrittenForIt)
{
    // This device's registry has no HKLM\System\GDI\SysFnt: the font is
    // made from the defaults Windows CE documents for the key's values.
    HGDIOBJ font = GetStockObject(SYSTEM_FONT);
    // With a null buffer the call copies nothing and returns the size a full copy needs.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTW lf;
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_TEXT_EQ(lf.lfFaceName, u"Tahoma");
    // A positive height is that of the whole cell, internal leading included, so 14 here comes
    // back as a tmHeight of 14 below.
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_EQ(lf.lfWidth, 0) << "drawn at the face's own advances";
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, FALSE);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    // Checked after the font has been read, and on the parent key: if System itself is absent,
    // nothing beneath it can have been created either.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System", 0, 0, &key), ERROR_FILE_NOT_FOUND)
        << "reading the font wrote nothing into the registry";

    LOGFONTW part;
    // The fill pattern marks bytes the call leaves alone. Eight bytes hold just lfHeight and
    // lfWidth, four each, so lfEscapement must still read 0x5A5A5A5A.
    std::memset(&part, 0x5A, sizeof part);
    EXPECT_EQ(GetObjectW(font, 8, &part), 8);
    EXPECT_EQ(part.lfHeight, 14);
    EXPECT_EQ(part.lfWidth, 0);
    EXPECT_EQ(part.lfEscapement, 0x5A5A5A5A) << "copied past the buffer";
    EXPECT_EQ(GetObjectW(nullptr, sizeof lf, &lf), 0);

    // 14 pixels a line, the em 12: the dialog base units of a template
    // without a font of its own.
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(hdc, &tm));
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    // The width is in the low word and the height in the high word: 14 * 65536 + 7 = 917511.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(7, 14));
}

TEST(GdiObjects, CreatedObjectsCountUntilDeletedAndSelectedOnesAreKept)
{
    // Counts here are relative to this baseline, so objects already alive do not matter.
    size_t live = wce::gdi::LiveObjectCount();
    LOGFONTW lf;
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    // A negative height asks for an em of 13 pixels instead of a cell of 13, and the sign must
    // survive the round trip through GetObjectW.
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
    // SelectObject returns what was selected before, which shows a fresh screen DC starts with the
    // stock system font and white brush.
    HGDIOBJ oldFont = SelectObject(hdc, font);
    EXPECT_EQ(oldFont, GetStockObject(SYSTEM_FONT));
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(font)) << "a selected font is not deleted";
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    // Putting the old font back releases the created one, and only then does the same DeleteObject
    // call succeed.
    EXPECT_EQ(SelectObject(hdc, oldFont), font);
    EXPECT_TRUE(DeleteObject(font));
    ReleaseDC(nullptr, hdc); // releasing the DC lets go of the brush
    EXPECT_TRUE(DeleteObject(brush));
    // Three were created, and the font and brush are gone: live + 3 - 2.
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live + 1) << "the pen is still alive: a leak shows";
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live);

    // Deleted handles stay dead, even once their slots are used again.
    HBRUSH reused = CreateSolidBrush(RGB(9, 9, 9));
    EXPECT_NE(reused, brush);
    // The dead handles are tried through four different calls, and each must refuse in its own
    // way: type 0, size 0, FALSE and a null previous object.
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), 0);
    EXPECT_FALSE(DeleteObject(pen));
    HDC other = GetDC(nullptr);
    EXPECT_EQ(SelectObject(other, font), nullptr);
    ReleaseDC(nullptr, other);
    DeleteObject(reused);
}

// The parameter is the whole text of device.conf and the density expected from it.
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
    // The temporary stream closes at the end of the statement, so the text is on disk before GetDC
    // is called.
    std::ofstream(device.Base() / "device.conf", std::ios::trunc) << line;
    HDC hdc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), expected);
    // The logpixelsy setting alone decides both axes: 120 there gives 120 across as well.
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), expected);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), GetSystemMetrics(SM_CYSCREEN));

    // No case expects 200, so reading the file again would show in every one of them.
    std::ofstream(device.Base() / "device.conf", std::ios::trunc) << "logpixelsy=200\n";
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), expected);
    // With the file gone, a fresh read would have no setting to find, which the cases expecting
    // 120 or 130 would notice.
    std::filesystem::remove(device.Base() / "device.conf");
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), expected);
    ReleaseDC(nullptr, hdc);
}

// An empty file and an unreadable value both fall back to 96, while comment lines and spaces
// around the equals sign are accepted.
INSTANTIATE_TEST_SUITE_P(Settings, DeviceCaps,
                         ::testing::Values(std::make_pair("", 96),
                                           std::make_pair("logpixelsy=120\n", 120),
                                           std::make_pair("# a comment\nlogpixelsy = 130\n", 130),
                                           std::make_pair("logpixelsy=nonsense\n", 96)));

TEST(SystemColours, IndexesWorkWithAndWithoutTheFlag)
{
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    // Masking the flag off leaves the bare index, 5 for COLOR_WINDOW, which must name the same
    // colour; the brush lookup below takes that 5 directly.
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
    // As with stock objects, deletion reports success and leaves the shared brush alive and the
    // count unmoved.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH)) << "system brushes stay";
    EXPECT_EQ(wce::gdi::LiveObjectCount(), live);
    // An index beyond the system colours gives null, not a default brush.
    EXPECT_EQ(GetSysColorBrush(1000), nullptr);
}

} // namespace
