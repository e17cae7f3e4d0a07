/*
 * scratch_device.h - a device of one test: a fresh temporary directory
 * that FERROWYN_DEVICE names (or a place inside it, not yet made) for as
 * long as the object lives.  At its end the test process's own device
 * (test_main.cpp) is named again and the directory removed.
 */
#ifndef FERROWYN_TESTS_SUPPORT_SCRATCH_DEVICE_H
#define FERROWYN_TESTS_SUPPORT_SCRATCH_DEVICE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace test_support
{

class ScratchDevice
{
  public:
    // A directory /tmp/NAME-XXXXXX; the device is `inside` it when given.
    explicit ScratchDevice(const std::string &name, const char *inside = nullptr)
    {
        const char *own = std::getenv("FERROWYN_DEVICE");
        m_processDevice = own ? own : "";
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "cannot make " << pattern;
            return;
        }
        m_base = pattern;
        setenv("FERROWYN_DEVICE", (inside ? m_base / inside : m_base).c_str(), 1);
    }
    ~ScratchDevice()
    {
        setenv("FERROWYN_DEVICE", m_processDevice.c_str(), 1);
        std::error_code ignored;
        if (!m_base.empty())
            std::filesystem::remove_all(m_base, ignored);
    }
    ScratchDevice(const ScratchDevice &) = delete;
    ScratchDevice &operator=(const ScratchDevice &) = delete;

    const std::filesystem::path &Base() const { return m_base; }

  private:
    std::filesystem::path m_base;
    std::string m_processDevice;
};

} // namespace test_support

#endif
