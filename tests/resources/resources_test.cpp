/*
 * The program's compiled resources, read back through the resource
 * service as the program reads them (FindResource, LoadResource,
 * LockResource, LoadString), and checked field by field against the
 * resource tables of the shell, the main dialog and the About box.
 */
#include <windows.h>
#include <commctrl.h>

#include "res/resource.h"
#include "template_reader.h"

#include "platform_marks.h"
#include "unit_text.h"
#if !defined(_WIN32)
#include "resource/module.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
// The module handle is obtained once before the first test, and the tests then compare what it
// yields with literal values. Locate turns a type and a name into a pointer and a size, and the
// readers of template_reader.h parse those bytes into dialogs, version nodes or single words.
// Dialog controls go on to ExpectItems, while the string tests call LoadStringW directly. The
// static handle in ProgramModule is the state the tests share, so it must be set before any of
// them runs.
extern "C" const unsigned char wce_module_resources[];
extern "C" const unsigned int wce_module_resources_size;
#endif

using namespace restest;

namespace
{

// The program's module is the process's first, as after start-up.  In the
// Win32 build the resource compiler's output is linked into the test
// program itself, so the module is the process's own.
class ProgramModule : public ::testing::Environment
{
  public:
    void SetUp() override
    {
#if defined(_WIN32)
        instance = GetModuleHandleW(nullptr);
#else
        instance = wce::resource::RegisterModule(wce_module_resources, wce_module_resources_size);
#endif
        // A fatal failure here, in a global environment, makes gtest run no tests at all, so the
        // tests need not check the handle again.
        ASSERT_NE(instance, nullptr);
    }
    // Static, because the tests and the Locate helpers never see the environment object, which
    // gtest holds.
    static HINSTANCE instance;
};
HINSTANCE ProgramModule::instance = nullptr;

// The variable exists for its initialiser: the environment has to be registered before
// RUN_ALL_TESTS starts. Gtest takes ownership of the object and deletes it, so nothing here may.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramModule);

// A view of resource bytes that it does not own. Null data with size 0 means the resource was not
// found, which is why callers assert on data before they parse.
struct Located {
    const void *data = nullptr;
    DWORD size = 0;
};

// Asks for one particular language. A resource that exists only in another language comes back
// empty, so a test using this overload also checks the language.
Located Locate(LPCWSTR type, LPCWSTR name, WORD language)
{
    HRSRC found = FindResourceExW(ProgramModule::instance, type, name, language);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(ProgramModule::instance, found);
    return {LockResource(loaded), SizeofResource(ProgramModule::instance, found)};
}

// Leaves the choice of language to the service. VersionBlock relies on this to reach a resource
// that exists only in German.
Located Locate(LPCWSTR type, LPCWSTR name)
{
    // FindResourceW takes the name before the type, the reverse of FindResourceExW above. Both
    // parameters are LPCWSTR, so a swap would compile and simply find nothing.
    HRSRC found = FindResourceW(ProgramModule::instance, name, type);
    if (!found)
        return {};
    return {LockResource(LoadResource(ProgramModule::instance, found)),
            SizeofResource(ProgramModule::instance, found)};
}

// MAKELANGID puts the sublanguage above the low 10 bits: US English is (1 << 10) | 9 = 0x0409,
// German (1 << 10) | 7 = 0x0407.
constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);

// A template can name a predefined window class by ordinal instead of by string. The list view has
// no such ordinal, so the main dialog's table spells out SysListView32.
constexpr uint16_t kButton = 0x0080;
constexpr uint16_t kEdit = 0x0081;
constexpr uint16_t kStatic = 0x0082;

// One row per control, in template order, because ExpectItems pairs rows and controls by index.
// Positions and sizes are dialog units, not pixels.
struct ExpectedItem {
    uint16_t id;
    SzOrOrd windowClass;
    SzOrOrd text;
    uint32_t style; // beyond WS_CHILD | WS_VISIBLE
    int16_t x, y, cx, cy;
};

// Works on its own copy, so the caller's value keeps its case. Only ASCII A to Z change:
// SysListView32 becomes syslistview32. An ordinal is left as it is.
SzOrOrd Folded(SzOrOrd name)
{
    for (char16_t &c : name.text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return name;
}

void ExpectItems(const DialogTemplate &dialog, const std::vector<ExpectedItem> &expected)
{
    // Must come first and be fatal: the loop uses one index for both lists, and unequal lengths
    // would run past the shorter one.
    ASSERT_EQ(dialog.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        const DialogItem &item = dialog.items[i];
        const ExpectedItem &want = expected[i];
        EXPECT_EQ(item.id, want.id);
        // A class named by a string is found without regard to case, and
        // resource compilers differ there (windres writes it in capitals).
        EXPECT_EQ(Folded(item.windowClass), Folded(want.windowClass));
        EXPECT_EQ(item.text, want.text);
        // The whole style word has to match, so a surplus bit fails as much as a missing one. For
        // the &Add button it is 0x40000000 | 0x10000000 | WS_TABSTOP 0x00010000 | BS_DEFPUSHBUTTON
        // 1 = 0x50010001.
        EXPECT_EQ(item.style, static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | want.style))
            << std::hex << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        // An icon control takes the size of its icon, whatever the template
        // says; resource compilers differ in what they write there.
        if ((want.style & SS_TYPEMASK) != SS_ICON || !want.windowClass.isOrdinal ||
            want.windowClass.ordinal != kStatic) {
            // Skipped only for a static control of type SS_ICON. The class has to be part of the
            // test because the low style bits mean something else in each class: 3 is SS_ICON for
            // a static, but BS_AUTOCHECKBOX for a button.
            EXPECT_EQ(item.cx, want.cx);
            EXPECT_EQ(item.cy, want.cy);
        }
        EXPECT_EQ(item.extraBytes, 0);
    }
}

TEST(ProgramResources, MainDialogTemplate)
{
    Located main = Locate(RT_DIALOG, MAKEINTRESOURCEW(IDD_MAIN), kEnglishUs);
    ASSERT_NE(main.data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(main.data) % 4, 0u) << "templates are DWORD aligned";
    DialogTemplate d = ReadDialog(main.data, main.size);

    EXPECT_EQ(d.style, static_cast<uint32_t>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                             DS_CENTER | DS_MODALFRAME | DS_SETFONT))
        << std::hex << d.style;
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 258);
    EXPECT_EQ(d.cy, 98);
    EXPECT_EQ(d.menu, SzOrOrd::Str(u""));
    EXPECT_EQ(d.windowClass, SzOrOrd::Str(u""));
    EXPECT_EQ(d.title, u"Ferrowyn");
    // The template's coordinates are dialog units, which scale with this font. Another size or
    // face would change the dialog on screen even with cx and cy unchanged.
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, u"Tahoma");

    const uint32_t field = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const uint32_t label = SS_LEFT | WS_GROUP;
    // The order of the rows matters to the user as well: it is the tab order, and the mnemonic of
    // a static label moves the focus to the next control that can take it. So &Host Name: has to
    // stand directly before its edit field.
    ExpectItems(
        d, {
               {1019, SzOrOrd::Ord(kStatic), SzOrOrd::Str(u"&Host Name:"), label, 4, 5, 39, 9},
               {109, SzOrOrd::Ord(kEdit), SzOrOrd::Str(u""), field, 46, 4, 59, 12},
               {1020, SzOrOrd::Ord(kStatic), SzOrOrd::Str(u"&IP Address:"), label, 111, 6, 39, 9},
               {104, SzOrOrd::Ord(kEdit), SzOrOrd::Str(u""), field, 153, 5, 59, 12},
               {1014, SzOrOrd::Str(u"SysListView32"), SzOrOrd::Str(u"List1"),
                WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 4, 22, 208,
                70},
               {1011, SzOrOrd::Ord(kButton), SzOrOrd::Str(u"&Add"), BS_DEFPUSHBUTTON | WS_TABSTOP,
                220, 4, 33, 13},
               {1012, SzOrOrd::Ord(kButton), SzOrOrd::Str(u"&Remove"), BS_PUSHBUTTON | WS_TABSTOP,
                220, 19, 33, 13},
               {1013, SzOrOrd::Ord(kButton), SzOrOrd::Str(u"I&mport"), BS_PUSHBUTTON | WS_TABSTOP,
                220, 34, 33, 13},
               {1010, SzOrOrd::Ord(kButton), SzOrOrd::Str(u"A&bout..."), BS_PUSHBUTTON | WS_TABSTOP,
                220, 55, 33, 13},
               {1, SzOrOrd::Ord(kButton), SzOrOrd::Str(u"E&xit"), BS_PUSHBUTTON | WS_TABSTOP, 220,
                70, 33, 13},
           });
    // The ids the program's code uses are the ones in the template.
    EXPECT_EQ(d.items[0].id, IDC_LABEL_HOSTNAME);
    EXPECT_EQ(d.items[1].id, IDC_HOSTNAME);
    EXPECT_EQ(d.items[2].id, IDC_LABEL_ADDRESS);
    EXPECT_EQ(d.items[3].id, IDC_ADDRESS);
    EXPECT_EQ(d.items[4].id, IDC_HOSTLIST);
    EXPECT_EQ(d.items[5].id, IDC_ADD);
    EXPECT_EQ(d.items[6].id, IDC_REMOVE);
    EXPECT_EQ(d.items[7].id, IDC_IMPORT);
    EXPECT_EQ(d.items[8].id, IDC_ABOUT);
    // IDOK is 1, the id of the E&xit button; the default button is &Add.
    EXPECT_EQ(d.items[9].id, IDOK);
}

TEST(ProgramResources, AboutDialogTemplate)
{
    Located about = Locate(RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUT), kEnglishUs);
    ASSERT_NE(about.data, nullptr);
    DialogTemplate d = ReadDialog(about.data, about.size);

    // Unlike the main dialog, this style has no WS_VISIBLE, and the exact comparison would fail if
    // it were added.
    EXPECT_EQ(d.style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER |
                                             DS_MODALFRAME | DS_SETFONT))
        << std::hex << d.style;
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 225);
    EXPECT_EQ(d.cy, 71);
    EXPECT_EQ(d.menu, SzOrOrd::Str(u""));
    EXPECT_EQ(d.windowClass, SzOrOrd::Str(u""));
    EXPECT_EQ(d.title, u"About");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, u"Tahoma");

    const uint32_t line = SS_LEFT | WS_GROUP;
    const auto stat = SzOrOrd::Ord(kStatic);
    // The first control's text is an ordinal, which for an SS_ICON static names the icon resource
    // to show. The id 65535 is -1 in 16 bits, the usual id of controls that no code addresses, so
    // these rows are told apart by position alone.
    ExpectItems(
        d, {
               {65535, stat, SzOrOrd::Ord(IDI_APP), SS_ICON, 5, 4, 20, 20},
               {65535, stat, SzOrOrd::Str(u"Ferrowyn Project Ferrowyn"), line, 37, 5, 96, 8},
               {65535, stat, SzOrOrd::Str(u"Version 1.5"), line, 37, 13, 96, 8},
               {65535, stat, SzOrOrd::Str(u"Copyright (C) 2026 Ferrowyn Project"), line, 37, 27,
                148, 8},
               {65535, stat, SzOrOrd::Str(u"All rights reserved."), line, 37, 36, 125, 8},
               {65535, stat, SzOrOrd::Str(u"support@ferrowyn.example"), line, 37, 50, 125, 8},
               {65535, stat, SzOrOrd::Str(u"https://www.ferrowyn.example/"), line, 37, 59, 125, 8},
               {2, SzOrOrd::Ord(kButton), SzOrOrd::Str(u"&OK"), BS_DEFPUSHBUTTON | WS_TABSTOP, 188,
                4, 33, 13},
           });
}

TEST(ProgramResources, DialogsAndStringsAreUsEnglishOnly)
{
    for (UINT id : {IDD_MAIN, IDD_ABOUT}) {
        HRSRC found = FindResourceW(ProgramModule::instance, MAKEINTRESOURCEW(id), RT_DIALOG);
        ASSERT_NE(found, nullptr) << id;
        // Equal handles show that both lookups reached the same entry, not merely entries with
        // equal content.
        EXPECT_EQ(found, FindResourceExW(ProgramModule::instance, RT_DIALOG, MAKEINTRESOURCEW(id),
                                         kEnglishUs));
        // No German template: asking for that language finds none.
        SetLastError(0);
        EXPECT_EQ(
            FindResourceExW(ProgramModule::instance, RT_DIALOG, MAKEINTRESOURCEW(id), kGerman),
            nullptr);
        // The type and the name do exist, so the error must be the one about the language. The
        // last error was cleared before the call, so an older value cannot pass for it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
        // A neutral language is no language asked for.
        EXPECT_EQ(found, FindResourceExW(ProgramModule::instance, RT_DIALOG, MAKEINTRESOURCEW(id),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)));
    }
    // The string block of ids 0 to 15, and the icon group.
    EXPECT_NE(FindResourceExW(ProgramModule::instance, RT_STRING, MAKEINTRESOURCEW(1), kEnglishUs),
              nullptr);
    EXPECT_NE(FindResourceExW(ProgramModule::instance, RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_APP),
                              kEnglishUs),
              nullptr);
}

TEST(ProgramResources, ModuleHandleIsTheProgramsInstance)
{
    EXPECT_EQ(GetModuleHandleW(nullptr), ProgramModule::instance);
    EXPECT_EQ(GetModuleHandleW(TEXT("no-such-module.exe")), nullptr);
    // A NULL module means the process's own, for finding as for loading.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), RT_DIALOG),
              FindResourceW(ProgramModule::instance, MAKEINTRESOURCEW(IDD_MAIN), RT_DIALOG));
    WCHAR text[32];
    // The result counts characters without the terminator: 8 for Ferrowyn.
    EXPECT_EQ(LoadStringW(nullptr, IDS_TITLE, text, 32), 8);
}

TEST(ProgramResources, RegisteringTheSameBytesAgainIsTheSameModule)
{
    LINUX_ONLY("the layer's module registry stands for the loader");
#if !defined(_WIN32)
    // Registering must not create a second module for the same array and size. The handle held by
    // ProgramModule would otherwise differ from the one returned here.
    EXPECT_EQ(wce::resource::RegisterModule(wce_module_resources, wce_module_resources_size),
              ProgramModule::instance);
#endif
}

TEST(ProgramResources, StringTable)
{
    WCHAR text[128];
    EXPECT_EQ(LoadStringW(ProgramModule::instance, IDS_TITLE, text, 128), 8);
    EXPECT_TEXT_EQ(text, TEXT("Ferrowyn"));
    EXPECT_EQ(LoadStringW(ProgramModule::instance, IDS_WNDCLASS, text, 128), 13);
    EXPECT_TEXT_EQ(text, TEXT("FerrowynClass"));
}

// The capacity counts the terminator and the result does not, so a string of 8 characters needs a
// capacity of 9 to come back whole.
struct LoadStringCase {
    const char *what;
    UINT id;
    int capacity;
    int result;
    const WCHAR *text; // null: the buffer is left as it was
};

TEST(ProgramResources, LoadStringCapacities)
{
    // Strings are stored in blocks of 16, so id 1000 is slot 8 of block 1000 / 16 + 1 = 63. A
    // missing block leaves the buffer alone, whereas an empty slot in an existing block writes a
    // terminator; both return 0, and only the buffer tells them apart.
    const LoadStringCase cases[] = {
        {"exact fit", IDS_TITLE, 9, 8, TEXT("Ferrowyn")},
        {"one short: cut, terminated", IDS_TITLE, 8, 7, TEXT("Ferrowy")},
        {"room for three", IDS_WNDCLASS, 4, 3, TEXT("Fer")},
        {"room for the terminator only: nothing written", IDS_TITLE, 1, 0, nullptr},
        {"empty slot of a block", 2, 128, 0, TEXT("")},
        {"id of a block not in the file: nothing written", 1000, 128, 0, nullptr},
        {"id beyond 16 bits: its low 16 bits", 0x10000 + IDS_TITLE, 128, 8, TEXT("Ferrowyn")},
    };
    for (const LoadStringCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Two more than the largest capacity in the table, so that text[c.capacity] below is still
        // inside the array.
        WCHAR text[130];
        // The filler makes both outcomes visible: an untouched buffer still starts with it, and a
        // write past the capacity destroys it.
        std::fill(std::begin(text), std::end(text), WCHAR('#'));
        EXPECT_EQ(LoadStringW(ProgramModule::instance, c.id, text, c.capacity), c.result);
        if (c.text)
            EXPECT_TEXT_EQ(text, c.text);
        else
            EXPECT_EQ(text[0], WCHAR('#'));
        EXPECT_EQ(text[c.capacity], WCHAR('#')) << "wrote past the capacity";
    }
}

TEST(ProgramResources, LoadStringReadOnlyPointer)
{
    const WCHAR *pointer = nullptr;
    // With a capacity of 0, LoadStringW treats the buffer argument as the address of a pointer and
    // stores there where the string lies in the resource. Hence the cast of &pointer.
    int length =
        LoadStringW(ProgramModule::instance, IDS_WNDCLASS, reinterpret_cast<LPWSTR>(&pointer), 0);
    ASSERT_EQ(length, 13);
    ASSERT_NE(pointer, nullptr);
    // The length must be passed on, since strings in a block carry a count and need not end in a
    // terminator.
    EXPECT_EQ(std::basic_string<WCHAR>(pointer, length), TEXT("FerrowynClass"));
    // The pointer stays valid: a second call hands out the same text.
    const WCHAR *again = nullptr;
    LoadStringW(ProgramModule::instance, IDS_WNDCLASS, reinterpret_cast<LPWSTR>(&again), 0);
    EXPECT_EQ(again, pointer);

    const WCHAR *const unchanged = TEXT("unchanged");
    // Starts from a known pointer that is not null, so that a call storing null would be noticed
    // too.
    const WCHAR *missing = unchanged;
    EXPECT_EQ(LoadStringW(ProgramModule::instance, 1000, reinterpret_cast<LPWSTR>(&missing), 0), 0);
    EXPECT_EQ(missing, unchanged) << "a missing string hands out no pointer";
    EXPECT_EQ(LoadStringW(ProgramModule::instance, IDS_TITLE, nullptr, 128), 0);
}

TEST(ProgramResources, IconGroup)
{
    Located group = Locate(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_APP), kEnglishUs);
    ASSERT_NE(group.data, nullptr);
    // The reader moves forward with each read, so the order of the calls is the layout: a 6-byte
    // header, then 14 bytes for each image.
    ByteReader r(group.data, group.size);
    EXPECT_EQ(r.Word(), 0); // reserved
    EXPECT_EQ(r.Word(), 1); // icons, not cursors
    // Fatal, because the loop below reads exactly two directory entries.
    ASSERT_EQ(r.Word(), 2); // two images
    std::vector<int> sizes;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        std::vector<uint8_t> head = r.Take(4); // width, height, colours, reserved
        uint16_t planes = r.Word();
        uint16_t bitCount = r.Word();
        uint32_t bytes = r.Dword();
        // The link from the group to its picture: each image is an RT_ICON resource of its own,
        // found by this id.
        uint16_t imageId = r.Word();
        EXPECT_EQ(head[0], head[1]) << "square";
        EXPECT_EQ(head[2], 16) << "16 colours";
        EXPECT_EQ(planes, 1);
        EXPECT_EQ(bitCount, 4);
        sizes.push_back(head[0]);

        // The image itself: a DIB of that size at 4 bits per pixel, colour and mask.
        Located image = Locate(RT_ICON, MAKEINTRESOURCEW(imageId), kEnglishUs);
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(image.size, bytes);
        ByteReader dib(image.data, image.size);
        EXPECT_EQ(dib.Dword(), 40u);
        EXPECT_EQ(dib.Dword(), head[0]);
        // An icon's DIB header gives twice the height, because the colour rows and the mask rows
        // are stored as one stacked bitmap.
        EXPECT_EQ(dib.Dword(), 2u * head[1]);
        EXPECT_EQ(dib.Word(), 1);
        EXPECT_EQ(dib.Word(), 4);
        EXPECT_EQ(dib.Dword(), 0u) << "uncompressed";
        size_t side = head[0];
        // Rows are padded to whole 32-bit units. For side 32 a colour row is (128 + 31) / 32 * 4 =
        // 16 bytes and a mask row 4, so the image is 40 + 64 + 20 * 32 = 744 bytes. For side 16
        // the rows are 8 and 4 bytes, 296 in all.
        size_t colourRow = (side * 4 + 31) / 32 * 4;
        size_t maskRow = (side + 31) / 32 * 4;
        EXPECT_EQ(image.size, 40 + 16 * 4 + (colourRow + maskRow) * side);
    }
    // Sorted so that the order of the images within the group does not matter.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
}

TEST(ProgramResources, VersionBlock)
{
    // Only the version block is German; FindResourceW still finds it.
    Located german = Locate(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), kGerman);
    ASSERT_NE(german.data, nullptr);
    EXPECT_EQ(Locate(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO)).data, german.data);

    VersionNode root = ReadVersion(german.data, german.size);
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    ASSERT_EQ(root.value.size(), 52u) << "VS_FIXEDFILEINFO";
    // The 52 bytes are 13 DWORDs, and the 13 reads below take them in order. Dropping or adding
    // one would shift every later check.
    ByteReader fixed(root.value.data(), root.value.size());
    EXPECT_EQ(fixed.Dword(), 0xFEEF04BDu); // signature
    EXPECT_EQ(fixed.Dword(), 0x00010000u); // structure version
    // The major number is in the high word and the minor in the low one: 1 and 5 give 0x00010005.
    EXPECT_EQ(fixed.Dword(), 0x00010005u); // file version 1.5
    EXPECT_EQ(fixed.Dword(), 0x00000000u); //              .0.0
    EXPECT_EQ(fixed.Dword(), 0x00010005u); // product version 1.5
    EXPECT_EQ(fixed.Dword(), 0x00000000u); //                 .0.0
    EXPECT_EQ(fixed.Dword(), 0x3Fu);       // file flags mask
    EXPECT_EQ(fixed.Dword(), 0u);          // file flags
    // Kept in a variable because it is compared twice, and a second read would return the next
    // field.
    uint32_t fileOs = fixed.Dword();
    EXPECT_EQ(fileOs, static_cast<uint32_t>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fileOs, 0x00040004u);
    EXPECT_EQ(fixed.Dword(), static_cast<uint32_t>(VFT_APP)); // file type
    EXPECT_EQ(fixed.Dword(), 0u);                             // subtype
    EXPECT_EQ(fixed.Dword(), 0u);                             // date
    EXPECT_EQ(fixed.Dword(), 0u);

    const VersionNode *strings = root.Child(u"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u) << "one string table";
    const VersionNode &table = strings->children[0];
    // The key is the language and the code page in hex: 0407 is German and 04b0 is 1200, Unicode.
    // The Translation pair at the end must name the same two, since programs build this key from
    // it.
    EXPECT_EQ(table.key, u"040704b0");

    const std::pair<std::u16string, std::u16string> expected[] = {
        {u"Comments", u""},
        {u"CompanyName", u"Ferrowyn Project"},
        {u"FileDescription", u"Ferrowyn Application"},
        {u"FileVersion", u"1, 5, 0, 0"},
        {u"InternalName", u"Ferrowyn"},
        {u"LegalCopyright", u"Copyright (C) 2026 Ferrowyn Project"},
        {u"LegalTrademarks", u""},
        {u"OriginalFilename", u"ferrowyn.exe"},
        {u"PrivateBuild", u""},
        {u"ProductName", u"Ferrowyn"},
        {u"ProductVersion", u"1, 5, 0, 0"},
        {u"SpecialBuild", u""},
    };
    // Together with the lookup by key below, the count catches both a missing and a surplus
    // string, while their order stays free.
    EXPECT_EQ(table.children.size(), std::size(expected));
    for (const auto &[key, text] : expected) {
        const VersionNode *value = table.Child(key);
        ASSERT_NE(value, nullptr) << std::string(key.begin(), key.end());
        // Type 1 marks a text value; binary values have 0.
        EXPECT_EQ(value->type, 1);
        EXPECT_EQ(value->Text(), text) << std::string(key.begin(), key.end());
    }

    const VersionNode *vars = root.Child(u"VarFileInfo");
    ASSERT_NE(vars, nullptr);
    const VersionNode *translation = vars->Child(u"Translation");
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(translation->value.size(), 4u);
    ByteReader pair(translation->value.data(), 4);
    EXPECT_EQ(pair.Word(), 0x0407);
    EXPECT_EQ(pair.Word(), 1200);
}

} // namespace
