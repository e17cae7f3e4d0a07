// The test main's promise: the process runs on a temporary device of its
// own, never on the default one in the home directory.
#include "device/device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(PrivateDevice, TheProcessRunsOnATemporaryDeviceOfItsOwn)
{
    const char *home = std::getenv("HOME");
    fs::path device = wce::device::DataDirectory();
    EXPECT_TRUE(fs::is_directory(device));
    EXPECT_EQ(device.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(device.filename().string().rfind("wce-test-", 0), 0u) << device;
    if (home) {
        EXPECT_NE(device, fs::path(home) / ".local" / "share" / "ferrowyn" / "device");
    }
}
