// Every test process gets an emulated device of its own, so tests running
// in parallel never see each other's windows or settings.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

struct PrivateDevice {
    std::string path;
    pid_t owner = getpid();
    PrivateDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wce-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path = pattern;
            setenv("FERROWYN_DEVICE", path.c_str(), 1);
        }
    }
    ~PrivateDevice()
    {
        std::error_code ignored;
        if (!path.empty() && owner == getpid())
            std::filesystem::remove_all(path, ignored);
    }
};

PrivateDevice g_device;

} // namespace
