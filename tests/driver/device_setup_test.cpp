// The driver's set-up lines against the real registry and device store:
// each line, parsed from scenario text, leaves exactly what it says, read
// back through the public API.
#include "device/device.h"
#include "driver/linux_backend.h"
#include "scenario/backend.h"
#include "scenario/scenario.h"
#include "registry/registry_service.h"
#include "scratch_device.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace
{

using wce::driver::ParseScenario;
using wce::driver::Scenario;

// Runs the set-up part of a scenario against a fresh scratch device, then checks the outcome
// through registry calls, device settings and the files on disk. RunSetUp parses the text, runs
// the steps before the start line on a LinuxBackend and collects their errors; Value and Contents
// read back what was stored. SetUp makes the device before each test, and TearDown closes the hive
// before that device goes away.
class DeviceSetupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_device = m_scratch.emplace("ferrowyn-driver").Base();
        ASSERT_FALSE(m_device.empty());
    }
    void TearDown() override
    {
        wce::registry::CloseHive();
        m_scratch.reset();
    }

    // Runs the set-up lines of `source`; the errors they gave, one per line.
    std::vector<std::string> RunSetUp(const std::string &source)
    {
        // The parser refuses a scenario without a start line, so one is added; the loop below
        // stops at it and the program never runs.
        auto parsed = ParseScenario(source + "start\n");
        auto *scenario = std::get_if<Scenario>(&parsed);
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // here and the null case returns early.
        EXPECT_NE(scenario, nullptr);
        std::vector<std::string> errors;
        if (!scenario)
            return errors;
        wce::driver::Transcript transcript(stdout);
        wce::driver::LinuxBackend backend(transcript);
        for (const auto &step : scenario->steps) {
            if (step.command->starts)
                break;
            // A failed step doesn't end the loop, so one run can report errors from several lines.
            std::string error =
                wce::driver::RunStep(step, backend, wce::driver::Program::NotStarted);
            if (!error.empty())
                errors.push_back(error);
        }
        return errors;
    }

    // A missing key gives an empty vector and leaves *type untouched without a failure; a key that
    // lacks the value fails the expectation below.
    static std::vector<BYTE> Value(const char16_t *path, const char16_t *name, DWORD *type)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS)
            return {};
        // Data longer than 256 bytes makes the query fail, which the expectation reports.
        std::vector<BYTE> data(256);
        DWORD size = static_cast<DWORD>(data.size());
        LONG result = RegQueryValueExW(key, name, nullptr, type, data.data(), &size);
        RegCloseKey(key);
        EXPECT_EQ(result, ERROR_SUCCESS);
        data.resize(result == ERROR_SUCCESS ? size : 0);
        return data;
    }

    static std::string Contents(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Optional, so that the device can be made anew in SetUp and destroyed at a chosen point in
    // TearDown.
    std::optional<test_support::ScratchDevice> m_scratch;
    std::filesystem::path m_device;
};

TEST_F(DeviceSetupTest, RegistryLinesWriteTheirValues)
{
    EXPECT_TRUE(RunSetUp("reg HostsInactive c 10.0.0.3\n"
                         "regbin Comm\\Tcpip\\Hosts\\x ipaddr 0a0000010000\n"
                         "regbin Comm\\Tcpip\\Hosts\\x empty\n"
                         "regsz Comm\\Tcpip\\Hosts\\x note two  words\n"
                         "regdword Comm\\Tcpip\\Hosts\\x count 42\n"
                         "regkey Comm\\Tcpip\\Hosts\\y\\z\n")
                    .empty());
    DWORD type = 0;
    EXPECT_EQ(Value(u"Comm\\Tcpip\\HostsInactive\\c", u"ipaddr", &type),
              (std::vector<BYTE>{10, 0, 0, 3}));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // Twelve hex digits make six bytes.
    EXPECT_EQ(Value(u"Comm\\Tcpip\\Hosts\\x", u"ipaddr", &type).size(), 6u);
    EXPECT_TRUE(Value(u"Comm\\Tcpip\\Hosts\\x", u"empty", &type).empty());
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

    auto note = Value(u"Comm\\Tcpip\\Hosts\\x", u"note", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Both inner blanks count: 10 characters and the terminator make 11 units.
    ASSERT_EQ(note.size(), 11 * sizeof(WCHAR)); // with its terminator
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR *>(note.data())), u"two  words");

    auto count = Value(u"Comm\\Tcpip\\Hosts\\x", u"count", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    ASSERT_EQ(count.size(), 4u);
    // The number is stored low byte first, so 42 sits in byte 0.
    EXPECT_EQ(count[0], 42);

    HKEY key = nullptr;
    // The one regkey line names y\z, so opening z shows that the missing parent y was created too.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\Hosts\\y\\z", 0, 0, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(DeviceSetupTest, FileLinesWriteTheDeviceFilesByteForByte)
{
    // Between file and end the lines are content, so the # line, the empty line and the leading
    // blanks must all reach the disk.
    EXPECT_TRUE(RunSetUp("file \\HOSTS\n"
                         "# kept\n"
                         "\n"
                         "  10.0.0.1\ta\n"
                         "end\n"
                         "filehex \\dir\\raw fffe0d0a\n"
                         "filehex \\empty\n")
                    .empty());
    auto root = wce::device::FileStoreRoot();
    EXPECT_EQ(Contents(root / "HOSTS"), "# kept\n\n  10.0.0.1\ta\n");
    EXPECT_EQ(Contents(root / "dir" / "raw"), "\xff\xfe\r\n");
    // Contents also gives an empty string for a file that can't be opened, so existence is checked
    // on its own.
    EXPECT_TRUE(std::filesystem::exists(root / "empty"));
    EXPECT_EQ(std::filesystem::file_size(root / "empty"), 0u);
}

TEST_F(DeviceSetupTest, FilesStayInsideTheFileStore)
{
    // One path climbs with .. and the other has an empty part between two backslashes. Both parse,
    // and are refused only when the step runs.
    auto errors = RunSetUp("filehex \\..\\outside 00\nfilehex \\a\\\\b 00\n");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("names no file"), std::string::npos) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(wce::device::DataDirectory() / "outside"));
}

TEST_F(DeviceSetupTest, LogPixelsYKeepsOneLineAndTheOtherSettings)
{
    // An ofstream creates no folders, so the device folder must exist first. The temporary stream
    // closes at the end of its statement, so the text is on disk before the steps run.
    std::filesystem::create_directories(m_device);
    std::ofstream(m_device / "device.conf") << "other=1\nlogpixelsy=96\n";
    EXPECT_TRUE(RunSetUp("logpixelsy 120\nlogpixelsy 130\n").empty());
    EXPECT_EQ(wce::device::Setting("logpixelsy", "0"), "130");
    EXPECT_EQ(wce::device::Setting("other", "0"), "1");
    // The exact text shows the line replaced in place: 96 becomes 120, then 130, with no second
    // line added.
    EXPECT_EQ(Contents(m_device / "device.conf"), "other=1\nlogpixelsy=130\n");
}

} // namespace
