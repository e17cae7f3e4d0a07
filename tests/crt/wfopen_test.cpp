// _wfopen: device paths into the file store, modes, and text mode's decoding.
#include <windows.h>

#include "scratch_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class WfopenTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        base_ = scratch_.emplace("ferrowyn-crt", "device").Base();
        ASSERT_FALSE(base_.empty());
        files_ = base_ / "device" / "files";
        fs::create_directories(files_ / "dir");
    }
    void TearDown() override { scratch_.reset(); }

    static void Write(const fs::path &file, const std::string &bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Every line fgetws gives, with its line end.
    static std::vector<std::wstring> Lines(FILE *file)
    {
        std::vector<std::wstring> lines;
        wchar_t line[256];
        while (fgetws(line, 256, file))
            lines.push_back(line);
        return lines;
    }

    std::optional<test_support::ScratchDevice> scratch_;
    fs::path base_, files_;
};

TEST_F(WfopenTest, DevicePathsMapIntoTheFileStore)
{
    Write(files_ / "HOSTS", "127.0.0.1 localhost\n");
    Write(files_ / "dir" / "Other.txt", "x\n");
    struct Case {
        const wchar_t *path;
        const wchar_t *firstLine;
    } cases[] = {
        {L"\\HOSTS", L"127.0.0.1 localhost\n"},
        {L"\\hosts", L"127.0.0.1 localhost\n"}, // names match in any case, as on the device
        {L"HOSTS", L"127.0.0.1 localhost\n"},
        {L"\\dir\\other.TXT", L"x\n"},
        {L"\\dir\\.\\Other.txt", L"x\n"},
    };
    for (const Case &c : cases) {
        FILE *file = _wfopen(c.path, L"rt");
        ASSERT_NE(file, nullptr) << testing::PrintToString(std::wstring(c.path));
        EXPECT_EQ(Lines(file).at(0), c.firstLine);
        fclose(file);
    }
    errno = 0;
    EXPECT_EQ(_wfopen(L"\\missing", L"rt"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WfopenTest, PathsLeavingTheFileStoreAreRefused)
{
    Write(base_ / "outside", "secret\n");
    Write(files_ / "inside", "fine\n");
    fs::create_symlink(base_ / "outside", files_ / "link-out");
    fs::create_symlink(base_, files_ / "dir-out");
    fs::create_symlink(files_ / "inside", files_ / "link-in");
    fs::create_symlink(base_ / "not-yet", files_ / "dangling");
    const wchar_t *refused[] = {
        L"\\..\\outside",
        L"..\\outside",
        L"\\dir\\..\\..\\outside",
        L"\\link-out",
        L"\\dir-out\\outside",
        L"/etc/passwd",
        L"C:\\outside",
        L"\\",
        L"",
    };
    for (const wchar_t *path : refused) {
        errno = 0;
        EXPECT_EQ(_wfopen(path, L"rt"), nullptr) << testing::PrintToString(std::wstring(path));
        EXPECT_EQ(errno, EACCES) << testing::PrintToString(std::wstring(path));
    }
    errno = 0;
    EXPECT_EQ(_wfopen(L"\\dangling", L"w"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(fs::exists(base_ / "not-yet"));
    errno = 0;
    EXPECT_EQ(_wfopen(L"\\dir", L"rt"), nullptr);
    EXPECT_EQ(errno, EISDIR);

    FILE *file = _wfopen(L"\\link-in", L"rt");
    ASSERT_NE(file, nullptr) << "a link that stays inside is followed";
    EXPECT_EQ(Lines(file), std::vector<std::wstring>{L"fine\n"});
    fclose(file);
}

TEST_F(WfopenTest, ModesAreTheCLibrarysWithTextAsOnWindows)
{
    FILE *file = _wfopen(L"\\dir\\new", L"wt");
    ASSERT_NE(file, nullptr);
    fputs("one\n", file);
    fclose(file);
    file = _wfopen(L"\\dir\\new", L"a");
    ASSERT_NE(file, nullptr);
    fputs("two\n", file);
    fclose(file);
    file = _wfopen(L"\\dir\\new", L"r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Lines(file), (std::vector<std::wstring>{L"one\n", L"two\n"}));
    fclose(file);
    EXPECT_EQ(_wfopen(L"\\nodir\\new", L"w"), nullptr);
    for (const wchar_t *mode : {L"", L"x", L"rq", L"tr"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(L"\\dir\\new", mode), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(_wfopen(L"\\dir\\new", nullptr), nullptr);
    EXPECT_EQ(_wfopen(nullptr, L"r"), nullptr);
}

TEST_F(WfopenTest, TextModeReadsUtf8AndUtf16WithTheirMarks)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"plain UTF-8", "a b\nc\xC3\xA9 d", {L"a b\n", L"c\u00E9 d"}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF# x\r\ny z\r\n", {L"# x\r\n", L"y z\r\n"}},
        {"UTF-16 little endian",
         std::string("\xFF\xFE"
                     "a\0 \0\xE9\0\n\0=\xD8\x00\xDE\n\0",
                     16),
         {L"a \u00E9\n", L"\U0001F600\n"}},
        {"UTF-16 big endian", std::string("\xFE\xFF\0a\0\t\0b\0\r\0\n", 12), {L"a\tb\r\n"}},
        {"a stray byte", "ok\n\xFF bad\nafter\n", {L"ok\n", L"\uFFFD bad\n", L"after\n"}},
        {"a cut sequence at the end", "x\n\xE2\x82", {L"x\n", L"\uFFFD\uFFFD"}},
        {"an unpaired surrogate", std::string("\xFF\xFE\x00\xD8x\0", 6), {L"\uFFFDx"}},
        {"an odd byte after UTF-16", std::string("\xFF\xFEy\0z", 5), {L"y\uFFFD"}},
        {"empty", "", {}},
    };
    for (const Case &c : cases) {
        Write(files_ / "HOSTS", c.bytes);
        FILE *file = _wfopen(L"\\HOSTS", L"rt");
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(Lines(file), c.lines) << c.what;
        EXPECT_TRUE(feof(file)) << c.what;
        fclose(file);
    }
    // Binary mode leaves the bytes alone.
    Write(files_ / "HOSTS", "\xEF\xBB\xBFz");
    FILE *file = _wfopen(L"\\HOSTS", L"rb");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(fread(bytes, 1, sizeof bytes, file), 4u);
    EXPECT_EQ(std::string(bytes), "\xEF\xBB\xBFz");
    fclose(file);
}

} // namespace
