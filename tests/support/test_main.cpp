// The main() of every GoogleTest program under tests/: each test process
// gets an emulated device of its own (a fresh temporary FERROWYN_DEVICE),
// so tests running in parallel never see each other's windows, registry
// or settings, and no test writes into the home directory.  Tests that
// need a device per test still set FERROWYN_DEVICE themselves; they put
// this one back when they are done.  As start-up does for a program, it
// registers the system's window classes before the first test.
#include "startup/system_classes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

class PrivateDevice
{
  public:
    PrivateDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wce-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("wce-test: cannot make a temporary device directory");
            std::exit(2);
        }
        m_path = pattern;
        setenv("FERROWYN_DEVICE", m_path.c_str(), 1);
    }
    // Also runs when a test ends the process with exit(); a child of a
    // death test leaves the directory to the parent.
    ~PrivateDevice()
    {
        std::error_code ignored;
        if (m_owner == getpid())
            std::filesystem::remove_all(m_path, ignored);
    }

  private:
    std::string m_path;
    pid_t m_owner = getpid();
};

} // namespace

int main(int argc, char **argv)
{
    // Before any test, so nothing can have looked at the device yet.
    static PrivateDevice device;
    wce::RegisterSystemClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
