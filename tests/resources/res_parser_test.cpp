/*
 * The .res reader against bytes that are not what the resource compiler
 * writes: truncated, garbled, oversized lengths, unterminated names.
 * None may be read past its end (the Asan build checks); a file that is
 * not well formed is refused as a whole.
 */
#include <windows.h>

#include "res_builder.h"
#include "resource/module.h"
#include "resource/res_file.h"

#include "unit_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

extern "C" const unsigned char wce_module_resources[];
extern "C" const unsigned int wce_module_resources_size;

using wce::resource::ParseError;
using wce::resource::ResFile;
using namespace restest;

namespace
{

ParseError ParseErrorOf(const std::vector<uint8_t> &bytes)
{
    return ResFile::Parse({bytes.data(), bytes.size()}).error;
}

TEST(ResParser, ReadsEntriesOfEveryIdForm)
{
    auto bytes = BuildRes({
        {Id(6), Id(1), 0x0409, Utf16Block({u"", u"one"})},
        {Id(u"CUSTOM"), Id(u"Blob"), 0x0407, {1, 2, 3}},
        {Id(10), Id(u"X"), 0x0409, {}},
    });
    auto parsed = ResFile::Parse({bytes.data(), bytes.size()});
    ASSERT_EQ(parsed.error, ParseError::None);
    ASSERT_EQ(parsed.entries.size(), 3u);
    EXPECT_EQ(parsed.entries[1].type.name, u"CUSTOM");
    EXPECT_EQ(parsed.entries[1].name.name, u"Blob");
    EXPECT_EQ(parsed.entries[1].language, 0x0407);
    EXPECT_EQ(parsed.entries[1].data.size(), 3u);
    EXPECT_EQ(parsed.entries[1].data[2], 3);
    EXPECT_TRUE(parsed.entries[2].data.empty());
}

TEST(ResParser, FindsNamedResourcesWithoutRegardToCase)
{
    auto bytes = BuildRes({
        {Id(u"CUSTOM"), Id(u"Blob"), 0x0409, {7, 7}},
        {Id(10), Id(300), 0x0409, {9}},
    });
    HINSTANCE module = wce::resource::RegisterModule(bytes.data(), bytes.size());
    ASSERT_NE(module, nullptr);
    HRSRC blob = FindResourceW(module, u"blob", u"custom");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(SizeofResource(module, blob), 2u);
    EXPECT_EQ(FindResourceW(module, u"BLOB", u"Custom"), blob);
    EXPECT_EQ(FindResourceW(module, u"Blob2", u"CUSTOM"), nullptr);
    // "#300" names ordinal 300, as on Windows.
    HRSRC numbered = FindResourceW(module, u"#300", RT_RCDATA);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered, FindResourceW(module, MAKEINTRESOURCEW(300), RT_RCDATA));
    EXPECT_EQ(FindResourceW(module, u"#70000", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(module, u"#", RT_RCDATA), nullptr);
    // Handles of another kind are not resources.
    int notAResource = 0;
    EXPECT_EQ(LoadResource(module, reinterpret_cast<HRSRC>(&notAResource)), nullptr);
    EXPECT_EQ(SizeofResource(module, reinterpret_cast<HRSRC>(&notAResource)), 0u);
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
}

TEST(ResParser, TakesTheAskedLanguageOnlyAndANeutralOnePrefersUsEnglish)
{
    auto bytes = BuildRes({
        {Id(10), Id(1), 0x0407, {0x07}},
        {Id(10), Id(1), 0x0409, {0x09}},
        {Id(10), Id(1), 0x040C, {0x0C}},
        {Id(10), Id(2), 0x0407, {0x27}},
    });
    HINSTANCE module = wce::resource::RegisterModule(bytes.data(), bytes.size());
    ASSERT_NE(module, nullptr);
    auto first = [&](HRSRC found) {
        return found ? *static_cast<const uint8_t *>(LockResource(LoadResource(module, found))) : 0;
    };
    EXPECT_EQ(first(FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), 0x040C)), 0x0C);
    EXPECT_EQ(first(FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), 0x0407)), 0x07);
    SetLastError(0);
    EXPECT_EQ(FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), 0x0411), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
    EXPECT_EQ(first(FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), 0)), 0x09);
    EXPECT_EQ(first(FindResourceW(module, MAKEINTRESOURCEW(1), RT_RCDATA)), 0x09);
    EXPECT_EQ(first(FindResourceW(module, MAKEINTRESOURCEW(2), RT_RCDATA)), 0x27);
}

TEST(ResParser, FailuresSetTheLastError)
{
    auto bytes = BuildRes({{Id(10), Id(1), 0x0409, {1}}, {Id(6), Id(1), 0x0409, Utf16Block({})}});
    HINSTANCE module = wce::resource::RegisterModule(bytes.data(), bytes.size());
    ASSERT_NE(module, nullptr);
    int notAHandle = 0;
    auto bogusModule = reinterpret_cast<HINSTANCE>(&notAHandle);
    auto bogusResource = reinterpret_cast<HRSRC>(&notAHandle);
    char16_t text[8];
    struct ErrorCase {
        const char *what;
        std::function<bool()> call; // true when the call failed as it should
        DWORD error;
    } cases[] = {
        {"type not in the module",
         [&] { return !FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG); },
         ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"name not in the module",
         [&] { return !FindResourceW(module, MAKEINTRESOURCEW(2), RT_RCDATA); },
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"no name", [&] { return !FindResourceW(module, nullptr, RT_RCDATA); },
         ERROR_INVALID_PARAMETER},
        {"module that is not one",
         [&] { return !FindResourceW(bogusModule, MAKEINTRESOURCEW(1), RT_RCDATA); },
         ERROR_INVALID_HANDLE},
        {"resource handle that is not one", [&] { return !LoadResource(module, bogusResource); },
         ERROR_INVALID_HANDLE},
        {"string not in the module", [&] { return LoadStringW(module, 40, text, 8) == 0; },
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"string of a module that is not one",
         [&] { return LoadStringW(bogusModule, 1, text, 8) == 0; }, ERROR_INVALID_HANDLE},
        {"icon not in the module", [&] { return !LoadIconW(module, MAKEINTRESOURCEW(1)); },
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"stock icon that does not exist", [&] { return !LoadIconW(nullptr, MAKEINTRESOURCEW(7)); },
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"module by name", [&] { return !GetModuleHandleW(u"other.dll"); }, ERROR_MOD_NOT_FOUND},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(ERROR_SUCCESS);
        EXPECT_TRUE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
}

struct MalformedCase {
    const char *what;
    std::vector<uint8_t> bytes;
    ParseError error;
};

std::vector<MalformedCase> MalformedCases()
{
    const std::vector<uint8_t> good = BuildRes({{Id(10), Id(1), 0x0409, {1, 2, 3, 4, 5}}});
    const size_t entry = 32; // offset of the first real entry, after the marker
    std::vector<MalformedCase> cases;
    auto add = [&](const char *what, std::vector<uint8_t> bytes, ParseError error) {
        cases.push_back({what, std::move(bytes), error});
    };
    add("empty", {}, ParseError::NoMarker);
    add("three bytes", {0, 0, 0}, ParseError::Truncated);
    add("no leading empty entry", BuildRes({{Id(10), Id(1), 0x0409, {1}}}, Marker::Omit),
        ParseError::NoMarker);
    add("sizes only", {0, 0, 0, 0, 32, 0, 0, 0}, ParseError::Truncated);
    {
        auto bytes = good;
        bytes.resize(entry + 20); // cut inside the second header
        add("cut inside a header", bytes, ParseError::Truncated);
    }
    {
        auto bytes = good;
        bytes.resize(bytes.size() - 4); // cut inside the data
        add("cut inside the data", bytes, ParseError::Truncated);
    }
    {
        auto bytes = good;
        PutDword(bytes, entry, 0xFFFFFFFF);
        add("data size near 4 GB", bytes, ParseError::Truncated);
    }
    {
        auto bytes = good;
        PutDword(bytes, entry, 6); // one byte more than there is, before the padding
        bytes.resize(entry + 32 + 6 - 1);
        add("data size one past the end", bytes, ParseError::Truncated);
    }
    {
        auto bytes = good;
        PutDword(bytes, entry + 4, 0xFFFFFFF0);
        add("header size near 4 GB", bytes, ParseError::Truncated);
    }
    {
        auto bytes = good;
        PutDword(bytes, entry + 4, 8);
        add("header size of the sizes alone", bytes, ParseError::BadHeaderSize);
    }
    {
        auto bytes = good;
        PutDword(bytes, entry + 4, 0);
        add("header size zero", bytes, ParseError::BadHeaderSize);
    }
    {
        auto bytes = good;
        PutDword(bytes, 4, 24); // marker's header too short for its suffix
        add("marker header without its suffix", bytes, ParseError::BadHeaderSize);
    }
    {
        // A type name whose terminator lies beyond the header.
        auto bytes = BuildRes({{Id(u"ABCDEFGHIJKL"), Id(1), 0x0409, {}}});
        PutDword(bytes, entry + 4, 28);
        add("type name running past the header", bytes, ParseError::UnterminatedId);
    }
    {
        // Names that fill the header and leave no room for the suffix.
        auto bytes = BuildRes({{Id(u"ABCDEFGHIJKLMNOP"), Id(u"QRSTUVWX"), 0x0409, {}}});
        uint32_t header = 8 + 34 + 18 + 2; // sizes, both names, padding: no suffix
        PutDword(bytes, entry + 4, header);
        add("names without the rest of the header", bytes, ParseError::BadHeaderSize);
    }
    {
        auto bytes = good;
        bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC, 0xDD});
        add("trailing bytes after the last entry", bytes, ParseError::Truncated);
    }
    {
        auto bytes = good;
        bytes[entry + 8] = 0x12; // ordinal marker 0xFFFF becomes a string of junk
        bytes[entry + 9] = 0x00;
        // The type now reads as a string ending in the next header field,
        // which leaves too little of the header for the rest.
        add("ordinal marker garbled", bytes, ParseError::BadHeaderSize);
    }
    return cases;
}

TEST(ResParser, RefusesMalformedFiles)
{
    for (const MalformedCase &c : MalformedCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseErrorOf(c.bytes), c.error);
        EXPECT_EQ(wce::resource::RegisterModule(c.bytes.data(), c.bytes.size()), nullptr);
    }
    EXPECT_EQ(wce::resource::RegisterModule(nullptr, 64), nullptr);
}

// Every cut of the program's own file is refused unless it ends exactly
// after an entry; then it holds that many entries.
TEST(ResParser, EveryPrefixOfTheProgramsResources)
{
    std::vector<uint8_t> all(wce_module_resources,
                             wce_module_resources + wce_module_resources_size);
    auto whole = ResFile::Parse({all.data(), all.size()});
    ASSERT_EQ(whole.error, ParseError::None);
    std::vector<size_t> ends; // where each entry's data ends, before padding
    for (const auto &e : whole.entries)
        ends.push_back(static_cast<size_t>(e.data.data() + e.data.size() - all.data()));

    for (size_t length = 0; length < all.size(); ++length) {
        std::vector<uint8_t> prefix(all.begin(), all.begin() + length);
        auto parsed = ResFile::Parse({prefix.data(), prefix.size()});
        if (parsed.error != ParseError::None)
            continue;
        // A valid cut ends right after an entry's data (or its padding).
        size_t complete = parsed.entries.size();
        if (complete == 0) {
            EXPECT_EQ(length, 32u);
            continue;
        }
        ASSERT_LE(complete, ends.size());
        size_t end = ends[complete - 1];
        EXPECT_TRUE(length >= end && length <= ((end + 3) & ~size_t{3})) << length;
    }
}

// Garbled copies of the program's file: whatever the reader accepts,
// every API over it must stay inside the bytes.
TEST(ResParser, GarbledCopiesOfTheProgramsResources)
{
    std::vector<uint8_t> all(wce_module_resources,
                             wce_module_resources + wce_module_resources_size);
    std::mt19937 random(20261218);
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> copy = all;
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            size_t at = random() % copy.size();
            copy[at] = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        }
        HINSTANCE module = wce::resource::RegisterModule(copy.data(), copy.size());
        if (!module)
            continue;
        ++accepted;
        char16_t text[64];
        for (UINT id = 0; id < 20; ++id)
            LoadStringW(module, id, text, 64);
        for (WORD type :
             {RT_ICON_ID, RT_DIALOG_ID, RT_STRING_ID, RT_GROUP_ICON_ID, RT_VERSION_ID}) {
            for (WORD name : {1, 2, 101, 106, 107}) {
                HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
                if (!found)
                    continue;
                auto *data = static_cast<const volatile uint8_t *>(
                    LockResource(LoadResource(module, found)));
                DWORD size = SizeofResource(module, found);
                for (DWORD i = 0; i < size; ++i)
                    (void)data[i];
            }
        }
    }
    // Most single-byte changes land in data, which the reader accepts.
    EXPECT_GT(accepted, 100);
}

TEST(ResParser, LoadStringFromMalformedStringBlocks)
{
    // Block 1 holds ids 16 to 31.  A count larger than the block must not be followed.
    std::vector<uint8_t> lying = {3, 0, 'a', 0, 'b', 0, 'c', 0, 200, 0, 'x', 0};
    std::vector<uint8_t> odd = {1, 0, 'a'}; // half a character
    auto bytes = BuildRes({
        {Id(6), Id(2), 0x0409, lying},
        {Id(6), Id(3), 0x0409, odd},
        {Id(6), Id(4), 0x0409, Utf16Block({u"", u"\xD83D\xDE00!", u"\xD800"})},
    });
    HINSTANCE module = wce::resource::RegisterModule(bytes.data(), bytes.size());
    ASSERT_NE(module, nullptr);
    char16_t text[16];
    EXPECT_EQ(LoadStringW(module, 16, text, 16), 3);
    EXPECT_TEXT_EQ(text, u"abc");
    EXPECT_EQ(LoadStringW(module, 17, text, 16), 0);
    EXPECT_TEXT_EQ(text, u"");
    EXPECT_EQ(LoadStringW(module, 18, text, 16), 0) << "past the lying count";
    EXPECT_EQ(LoadStringW(module, 32, text, 16), 0);
    EXPECT_TEXT_EQ(text, u"");
    // Strings are UTF-16 units, as the API's text: a pair is two of them,
    // and a lone half stands as it is.
    EXPECT_EQ(LoadStringW(module, 49, text, 16), 3);
    EXPECT_TEXT_EQ(text, u"\xD83D\xDE00!");
    EXPECT_EQ(LoadStringW(module, 50, text, 16), 1);
    EXPECT_EQ(text[0], static_cast<char16_t>(0xD800));
}

} // namespace
