/*
 * second_copy.h - a second copy of the program on the same emulated
 * device, started while this one runs: the same executable, the same
 * FERROWYN_DEVICE, no scenario, and neither input nor output a terminal,
 * so it runs headless without input.
 */
#ifndef WCE_DRIVER_SECOND_COPY_H
#define WCE_DRIVER_SECOND_COPY_H

#include <sys/types.h>

#include <optional>
#include <string>

namespace wce::driver
{

class SecondCopy
{
  public:
    std::optional<std::string> Start();
    // The exit code once it has ended; nothing while it still runs.
    std::optional<int> Poll();
    bool Running() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
};

} // namespace wce::driver

#endif
