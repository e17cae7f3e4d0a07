// The emulated device's directory, settings and hooks.
#include "device/device.h"
#include "scratch_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class DeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_base = m_scratch.emplace("ferrowyn-device", "dev").Base();
        ASSERT_FALSE(m_base.empty());
    }
    void TearDown() override { m_scratch.reset(); }
    std::optional<test_support::ScratchDevice> m_scratch;
    fs::path m_base;
};

// A new device holds its file store and its settings from the start, so
// a person finds where \HOSTS goes and what can be set.
TEST_F(DeviceTest, DataDirectoryIsCreatedOnFirstUse)
{
    EXPECT_FALSE(fs::exists(m_base / "dev"));
    EXPECT_EQ(wce::device::DataDirectory(), m_base / "dev");
    EXPECT_TRUE(fs::is_directory(m_base / "dev"));
    EXPECT_TRUE(fs::is_directory(m_base / "dev" / "files"));
    EXPECT_TRUE(fs::is_regular_file(m_base / "dev" / "device.conf"));
    EXPECT_EQ(wce::device::Setting("logpixelsy", "none"), "96");
    EXPECT_EQ(wce::device::FileStoreRoot(), m_base / "dev" / "files");
}

// A device that is there already is left as it is.
TEST_F(DeviceTest, AnExistingDeviceKeepsWhatItHolds)
{
    fs::create_directories(m_base / "dev");
    std::ofstream(m_base / "dev" / "device.conf") << "logpixelsy=120\n";
    EXPECT_EQ(wce::device::DataDirectory(), m_base / "dev");
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "120");
    fs::remove(m_base / "dev" / "device.conf");
    wce::device::DataDirectory();
    EXPECT_FALSE(fs::exists(m_base / "dev" / "device.conf"));
}

TEST_F(DeviceTest, DefaultFollowsXdgDataHome)
{
    unsetenv("FERROWYN_DEVICE");
    const char *old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (m_base / "xdg").c_str(), 1);
    EXPECT_EQ(wce::device::DataDirectory(), m_base / "xdg" / "ferrowyn" / "device");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// device.conf is read when the device is opened: a change of the file
// while it runs is not seen, a device named anew is opened anew, and a
// setting set through the device is kept in the file and seen at once.
TEST_F(DeviceTest, SettingsAreThoseTheDeviceOpenedWith)
{
    fs::create_directories(m_base / "dev");
    std::ofstream(m_base / "dev" / "device.conf")
        << "# display\nlogpixelsy = 120\r\nbroken line\ncolors=16\n";
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "120");
    EXPECT_EQ(wce::device::Setting("colors", "2"), "16");
    EXPECT_EQ(wce::device::Setting("broken line", "x"), "x");
    EXPECT_EQ(wce::device::Setting("missing", "fallback"), "fallback");

    std::ofstream(m_base / "dev" / "device.conf", std::ios::trunc) << "logpixelsy=130\n";
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "120");
    EXPECT_EQ(wce::device::Setting("colors", "2"), "16");

    setenv("FERROWYN_DEVICE", (m_base / "other").c_str(), 1);
    EXPECT_EQ(wce::device::Setting("logpixelsy", "0"), "96") << "a new device's default";
    setenv("FERROWYN_DEVICE", (m_base / "dev").c_str(), 1);
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "130") << "opened again";

    EXPECT_TRUE(wce::device::SetSetting("colors", "256"));
    EXPECT_EQ(wce::device::Setting("colors", "2"), "256");
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "130");
    std::ifstream conf(m_base / "dev" / "device.conf");
    std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "logpixelsy=130\ncolors=256\n");
}

// A number setting outside its range, or no number, is said once with
// the range and the value taken instead, and that value is used.
TEST_F(DeviceTest, AnUnusableNumberSettingIsSaidOnceWithItsRange)
{
    struct Case {
        const char *value;
        int expected;
        bool said;
    } cases[] = {
        {"48", 48, false}, {"480", 480, false},       {"120", 120, false}, {"47", 96, true},
        {"481", 96, true}, {"abc", 96, true},         {"12x", 96, true},   {"", 96, true},
        {"-96", 96, true}, {"99999999999", 96, true},
    };
    int i = 0;
    for (const Case &c : cases) {
        fs::path dir = m_base / ("dev" + std::to_string(i++));
        fs::create_directories(dir);
        std::ofstream(dir / "device.conf") << "logpixelsy=" << c.value << "\n";
        setenv("FERROWYN_DEVICE", dir.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(wce::device::NumberSetting("logpixelsy", 48, 480, 96), c.expected) << c.value;
        EXPECT_EQ(wce::device::NumberSetting("logpixelsy", 48, 480, 96), c.expected) << c.value;
        std::string said = testing::internal::GetCapturedStderr();
        std::string line = (dir / "device.conf").string() + ": logpixelsy=" + c.value +
                           " is not a whole number from 48 to 480; taking 96\n";
        if (c.said)
            EXPECT_TRUE(said.ends_with(line) && said.find('\n') == said.size() - 1)
                << c.value << ": " << said;
        else
            EXPECT_EQ(said, "") << c.value;
    }
    EXPECT_EQ(wce::device::NumberSetting("missing", 1, 2, 7), 7);

    // The same of the environment, without a file's name.
    unsetenv("FERROWYN_TEST_NUMBER");
    EXPECT_EQ(wce::device::NumberFromEnvironment("FERROWYN_TEST_NUMBER", 0, 9, 5), 5);
    setenv("FERROWYN_TEST_NUMBER", "", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(wce::device::NumberFromEnvironment("FERROWYN_TEST_NUMBER", 0, 9, 5), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "empty is unset";
    setenv("FERROWYN_TEST_NUMBER", "9", 1);
    EXPECT_EQ(wce::device::NumberFromEnvironment("FERROWYN_TEST_NUMBER", 0, 9, 5), 9);
    setenv("FERROWYN_TEST_NUMBER", "10", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(wce::device::NumberFromEnvironment("FERROWYN_TEST_NUMBER", 0, 9, 5), 5);
    EXPECT_EQ(wce::device::NumberFromEnvironment("FERROWYN_TEST_NUMBER", 0, 9, 5), 5);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.ends_with(": FERROWYN_TEST_NUMBER=10 is not a whole number from 0 to 9; "
                               "taking 5\n") &&
                said.find('\n') == said.size() - 1)
        << said;
    unsetenv("FERROWYN_TEST_NUMBER");
}

// A directory that cannot be made, or a file in its place, is said once,
// named, and the device has a problem; a sound one has none.
TEST_F(DeviceTest, ADeviceThatCannotServeSaysWhyOnce)
{
    std::ofstream(m_base / "plain") << "x";
    struct Case {
        fs::path dir;
        const char *said;
    } cases[] = {
        {m_base / "plain", " is a file, not a folder: name a folder with FERROWYN_DEVICE"},
        {m_base / "plain" / "dev", " cannot be made ("},
    };
    for (const Case &c : cases) {
        setenv("FERROWYN_DEVICE", c.dir.c_str(), 1);
        testing::internal::CaptureStderr();
        std::optional<std::string> problem = wce::device::DeviceProblem();
        wce::device::FileStoreRoot();
        wce::device::Setting("logpixelsy", "96");
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(problem) << c.dir;
        EXPECT_NE(problem->find("the device folder " + c.dir.string() + c.said), std::string::npos)
            << *problem;
        EXPECT_EQ(said.find(*problem + "\n"), said.size() - problem->size() - 1) << said;
        EXPECT_EQ(said.find(*problem), said.rfind(*problem)) << "said once: " << said;
    }
    setenv("FERROWYN_DEVICE", (m_base / "dev").c_str(), 1);
    EXPECT_FALSE(wce::device::DeviceProblem());
}

TEST_F(DeviceTest, HooksRunInTheOrderAdded)
{
    // Hooks live as long as the process, so what they touch must too.
    static std::string calls;
    calls.clear();
    wce::device::AddIdleHook([] { calls += "i1"; });
    wce::device::AddIdleHook([] { calls += "i2"; });
    wce::device::AddExitHook([] { calls += "e"; });
    wce::device::RunIdleHooks();
    wce::device::RunExitHooks();
    EXPECT_EQ(calls, "i1i2e");
}

} // namespace
