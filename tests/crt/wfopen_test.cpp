// _wfopen, fgetws, feof and fclose of the device's runtime: device paths
// into the file store, modes, text mode, and files that are no files.
#include "crt/runtime.h"

#include "scratch_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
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
        m_base = m_scratch.emplace("ferrowyn-crt", "device").Base();
        ASSERT_FALSE(m_base.empty());
        m_files = m_base / "device" / "files";
        fs::create_directories(m_files / "dir");
    }
    void TearDown() override { m_scratch.reset(); }

    static void Write(const fs::path &file, const std::string &bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Every line fgetws gives, with its line end.
    static std::vector<std::u16string> Lines(wce_file *file)
    {
        std::vector<std::u16string> lines;
        char16_t line[256];
        while (wce_fgetws(line, 256, file))
            lines.push_back(line);
        return lines;
    }

    std::optional<test_support::ScratchDevice> m_scratch;
    fs::path m_base, m_files;
};

TEST_F(WfopenTest, DevicePathsMapIntoTheFileStore)
{
    Write(m_files / "HOSTS", "127.0.0.1 localhost\n");
    Write(m_files / "dir" / "Other.txt", "x\n");
    struct Case {
        const char16_t *path;
        const char16_t *firstLine;
    } cases[] = {
        {u"\\HOSTS", u"127.0.0.1 localhost\n"},
        {u"\\hosts", u"127.0.0.1 localhost\n"}, // names match in any case, as on the device
        {u"HOSTS", u"127.0.0.1 localhost\n"},
        {u"\\dir\\other.TXT", u"x\n"},
        {u"\\dir\\.\\Other.txt", u"x\n"},
    };
    for (const Case &c : cases) {
        wce_file *file = wce_wfopen(c.path, u"rt");
        ASSERT_NE(file, nullptr) << testing::PrintToString(std::u16string(c.path));
        EXPECT_EQ(Lines(file).at(0), c.firstLine);
        wce_fclose(file);
    }
    errno = 0;
    EXPECT_EQ(wce_wfopen(u"\\missing", u"rt"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(WfopenTest, PathsLeavingTheFileStoreAreRefused)
{
    Write(m_base / "outside", "secret\n");
    Write(m_files / "inside", "fine\n");
    fs::create_symlink(m_base / "outside", m_files / "link-out");
    fs::create_symlink(m_base, m_files / "dir-out");
    fs::create_symlink(m_files / "inside", m_files / "link-in");
    fs::create_symlink(m_base / "not-yet", m_files / "dangling");
    const char16_t *refused[] = {
        u"\\..\\outside",
        u"..\\outside",
        u"\\dir\\..\\..\\outside",
        u"\\link-out",
        u"\\dir-out\\outside",
        u"/etc/passwd",
        u"C:\\outside",
        u"\\",
        u"",
    };
    for (const char16_t *path : refused) {
        errno = 0;
        EXPECT_EQ(wce_wfopen(path, u"rt"), nullptr) << testing::PrintToString(std::u16string(path));
        EXPECT_EQ(errno, EACCES) << testing::PrintToString(std::u16string(path));
    }
    errno = 0;
    EXPECT_EQ(wce_wfopen(u"\\dangling", u"rt"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(fs::exists(m_base / "not-yet"));
    errno = 0;
    EXPECT_EQ(wce_wfopen(u"\\dir", u"rt"), nullptr);
    EXPECT_EQ(errno, EISDIR);

    wce_file *file = wce_wfopen(u"\\link-in", u"rt");
    ASSERT_NE(file, nullptr) << "a link that stays inside is followed";
    EXPECT_EQ(Lines(file), std::vector<std::u16string>{u"fine\n"});
    wce_fclose(file);
}

TEST_F(WfopenTest, OnlyReadingModesOpen)
{
    Write(m_files / "dir" / "file", "one\n");
    for (const char16_t *mode : {u"r", u"rt", u"rb"}) {
        wce_file *file = wce_wfopen(u"\\dir\\file", mode);
        ASSERT_NE(file, nullptr) << testing::PrintToString(std::u16string(mode));
        EXPECT_EQ(Lines(file), std::vector<std::u16string>{u"one\n"});
        wce_fclose(file);
    }
    for (const char16_t *mode : {u"", u"x", u"rq", u"tr", u"w", u"a", u"r+", u"wt"}) {
        errno = 0;
        EXPECT_EQ(wce_wfopen(u"\\dir\\file", mode), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(wce_wfopen(u"\\dir\\file", nullptr), nullptr);
    EXPECT_EQ(wce_wfopen(nullptr, u"r"), nullptr);
}

// A FIFO would make open() wait for a writer for ever, a device node can
// be read without end: neither is a file, and both are refused at once.
TEST_F(WfopenTest, OnlyRegularFilesOpen)
{
    ASSERT_EQ(mkfifo((m_files / "fifo").c_str(), 0600), 0);
    errno = 0;
    EXPECT_EQ(wce_wfopen(u"\\fifo", u"rt"), nullptr);
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_EQ(wce_wfopen(u"\\dir", u"rt"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    if (mknod((m_files / "zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        GTEST_SKIP() << "making a device node needs privileges this run lacks";
    errno = 0;
    EXPECT_EQ(wce_wfopen(u"\\zero", u"rt"), nullptr);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(WfopenTest, TextModeReadsUtf8AndUtf16WithTheirMarks)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"plain UTF-8", "a b\nc\xC3\xA9 d", {u"a b\n", u"c\u00E9 d"}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF# x\r\ny z\r\n", {u"# x\n", u"y z\n"}},
        {"a CR on its own", "a\rb\r\r\nc\r", {u"a\rb\r\n", u"c\r"}},
        {"a NUL inside a line", std::string("a\0b\nc\n", 6), {u"a", u"c\n"}},
        {"UTF-16 little endian",
         std::string("\xFF\xFE"
                     "a\0 \0\xE9\0\n\0=\xD8\x00\xDE\n\0",
                     16),
         {u"a \u00E9\n", u"\U0001F600\n"}},
        {"UTF-16 big endian", std::string("\xFE\xFF\0a\0\t\0b\0\r\0\n", 12), {u"a\tb\n"}},
        {"a stray byte", "ok\n\xFF bad\nafter\n", {u"ok\n", u"\uFFFD bad\n", u"after\n"}},
        {"a cut sequence at the end", "x\n\xE2\x82", {u"x\n", u"\uFFFD\uFFFD"}},
        {"an unpaired surrogate", std::string("\xFF\xFE\x00\xD8x\0", 6), {u"\uFFFDx"}},
        {"an odd byte after UTF-16", std::string("\xFF\xFEy\0z", 5), {u"y\uFFFD"}},
        {"empty", "", {}},
    };
    for (const Case &c : cases) {
        Write(m_files / "HOSTS", c.bytes);
        wce_file *file = wce_wfopen(u"\\HOSTS", u"rt");
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(Lines(file), c.lines) << c.what;
        EXPECT_TRUE(wce_feof(file)) << c.what;
        wce_fclose(file);
    }
    // Binary mode leaves the mark and the line ends alone.
    Write(m_files / "HOSTS", "\xEF\xBB\xBFz\r\n");
    wce_file *file = wce_wfopen(u"\\HOSTS", u"rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Lines(file), std::vector<std::u16string>{u"\uFEFFz\r\n"});
    wce_fclose(file);
}

// fgetws stops at the capacity; a CR LF that the capacity cuts from its
// line still reads as one LF, whatever the pieces the file is read in.
TEST_F(WfopenTest, ALineEndCutByTheCapacityIsStillOneNewline)
{
    std::string longLine(255, 'x');
    Write(m_files / "HOSTS", longLine + "\r\nnext\r\n");
    wce_file *file = wce_wfopen(u"\\HOSTS", u"rt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Lines(file),
              (std::vector<std::u16string>{std::u16string(255, u'x'), u"\n", u"next\n"}));
    wce_fclose(file);
}

// Lines of every length from empty to past the capacity, across many of
// the reader's pieces: each call gives at most capacity - 1 units, ends
// after a newline, and the pieces put together are the file.  fgetws looks
// for the newline four units at a time, so the lengths and capacities put
// it and the cut at every place of those four.
TEST_F(WfopenTest, PiecesOfLinesPutTogetherAreTheFile)
{
    std::string bytes;
    std::u16string expected;
    for (int i = 0; bytes.size() < 100000; ++i) {
        std::string line(i % 23, static_cast<char>('a' + i % 26));
        bytes += line + (i % 3 ? "\n" : "\r\n");
        expected += std::u16string(line.begin(), line.end()) + u"\n";
    }
    Write(m_files / "HOSTS", bytes);
    for (int capacity : {2, 5, 7, 9, 256}) {
        wce_file *file = wce_wfopen(u"\\HOSTS", u"rt");
        ASSERT_NE(file, nullptr);
        std::u16string whole;
        char16_t piece[256];
        while (wce_fgetws(piece, capacity, file)) {
            std::u16string text(piece);
            ASSERT_FALSE(text.empty());
            ASSERT_LE(text.size(), size_t(capacity - 1));
            EXPECT_EQ(text.find(u'\n'), text.back() == u'\n' ? text.size() - 1 : text.npos);
            whole += text;
        }
        EXPECT_TRUE(wce_feof(file));
        wce_fclose(file);
        EXPECT_EQ(whole.size(), expected.size()) << "capacity " << capacity;
        EXPECT_TRUE(whole == expected) << "capacity " << capacity;
    }
}

long PeakKilobytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The reader holds one piece of the file at a time: reading 48 MB (with a
// stray byte, which once meant a repaired copy of the whole file) leaves
// the process's peak memory where it was.
TEST_F(WfopenTest, ReadingTakesTheSameMemoryForAFileOfAnyLength)
{
    {
        std::ofstream out(m_files / "HOSTS", std::ios::binary);
        std::string block;
        for (int i = 0; i < 20000; ++i)
            block += "# a comment line of the kind a long hosts file has\r\n";
        for (int i = 0; i < 48; ++i) {
            out << block;
            if (i == 24)
                out << "\xFF stray\n";
        }
    }
    long before = PeakKilobytes();
    wce_file *file = wce_wfopen(u"\\HOSTS", u"rt");
    ASSERT_NE(file, nullptr);
    char16_t line[256];
    size_t lines = 0;
    while (wce_fgetws(line, 256, file))
        ++lines;
    EXPECT_TRUE(wce_feof(file));
    wce_fclose(file);
    EXPECT_EQ(lines, 48u * 20000 + 1);
    EXPECT_LT(PeakKilobytes() - before, 4096) << "peak memory grew with the file";
}

} // namespace
