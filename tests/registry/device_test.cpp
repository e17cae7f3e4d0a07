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
        base_ = scratch_.emplace("ferrowyn-device", "dev").Base();
        ASSERT_FALSE(base_.empty());
    }
    void TearDown() override { scratch_.reset(); }
    std::optional<test_support::ScratchDevice> scratch_;
    fs::path base_;
};

// A new device holds its file store and its settings from the start, so
// a person finds where \HOSTS goes and what can be set.
TEST_F(DeviceTest, DataDirectoryIsCreatedOnFirstUse)
{
    EXPECT_FALSE(fs::exists(base_ / "dev"));
    EXPECT_EQ(wce::device::DataDirectory(), base_ / "dev");
    EXPECT_TRUE(fs::is_directory(base_ / "dev"));
    EXPECT_TRUE(fs::is_directory(base_ / "dev" / "files"));
    EXPECT_TRUE(fs::is_regular_file(base_ / "dev" / "device.conf"));
    EXPECT_EQ(wce::device::Setting("logpixelsy", "none"), "96");
    EXPECT_EQ(wce::device::FileStoreRoot(), base_ / "dev" / "files");
}

// A device that is there already is left as it is.
TEST_F(DeviceTest, AnExistingDeviceKeepsWhatItHolds)
{
    fs::create_directories(base_ / "dev");
    std::ofstream(base_ / "dev" / "device.conf") << "logpixelsy=120\n";
    EXPECT_EQ(wce::device::DataDirectory(), base_ / "dev");
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "120");
    fs::remove(base_ / "dev" / "device.conf");
    wce::device::DataDirectory();
    EXPECT_FALSE(fs::exists(base_ / "dev" / "device.conf"));
}

TEST_F(DeviceTest, DefaultFollowsXdgDataHome)
{
    unsetenv("FERROWYN_DEVICE");
    const char *old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (base_ / "xdg").c_str(), 1);
    EXPECT_EQ(wce::device::DataDirectory(), base_ / "xdg" / "ferrowyn" / "device");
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
    fs::create_directories(base_ / "dev");
    std::ofstream(base_ / "dev" / "device.conf")
        << "# display\nlogpixelsy = 120\r\nbroken line\ncolors=16\n";
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "120");
    EXPECT_EQ(wce::device::Setting("colors", "2"), "16");
    EXPECT_EQ(wce::device::Setting("broken line", "x"), "x");
    EXPECT_EQ(wce::device::Setting("missing", "fallback"), "fallback");

    std::ofstream(base_ / "dev" / "device.conf", std::ios::trunc) << "logpixelsy=130\n";
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "120");
    EXPECT_EQ(wce::device::Setting("colors", "2"), "16");

    setenv("FERROWYN_DEVICE", (base_ / "other").c_str(), 1);
    EXPECT_EQ(wce::device::Setting("logpixelsy", "0"), "96") << "a new device's default";
    setenv("FERROWYN_DEVICE", (base_ / "dev").c_str(), 1);
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "130") << "opened again";

    EXPECT_TRUE(wce::device::SetSetting("colors", "256"));
    EXPECT_EQ(wce::device::Setting("colors", "2"), "256");
    EXPECT_EQ(wce::device::Setting("logpixelsy", "96"), "130");
    std::ifstream conf(base_ / "dev" / "device.conf");
    std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "logpixelsy=130\ncolors=256\n");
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
