/*
 * device.h - the emulated device: where its data lives on this machine,
 * its settings, and the moments at which its services may do deferred
 * work (the message loop about to wait, the program's normal exit).
 *
 * The data directory is FERROWYN_DEVICE, else $XDG_DATA_HOME/ferrowyn/device,
 * else ~/.local/share/ferrowyn/device; it is created on first use.  It holds
 * files/ (the device's file store, device path "\"), registry.db (the hive)
 * and device.conf (lines key=value).
 */
#ifndef WCE_DEVICE_DEVICE_H
#define WCE_DEVICE_DEVICE_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wce::device
{

std::filesystem::path DataDirectory();
std::filesystem::path FileStoreRoot();

// Why the device's directory cannot serve (it cannot be made, or a file
// stands in its place), for the person with what to do; said once on
// stderr when the device is opened.  Nothing when it serves.
std::optional<std::string> DeviceProblem();

// The device is opened when one of these first names its directory, and
// again whenever FERROWYN_DEVICE (or the default) names another: only then
// is the directory looked at (and made) and device.conf read.

// The value of `key` in device.conf as it was when the device was opened,
// or `fallback` when the file or the key was missing.
std::string Setting(std::string_view key, std::string_view fallback);

// The whole number `key` holds in device.conf, when it holds one from
// `least` to `most`, else `fallback`.  A value there that cannot be used
// is said once on stderr, with the range and what is taken instead:
// "DIR/device.conf: logpixelsy=abc is not a whole number from 48 to 480; taking 96".
int NumberSetting(std::string_view key, int least, int most, int fallback);

// The same for the environment variable `name` (a setting for tests or a
// person's session): unset or empty is `fallback`, a value that cannot be used is
// said once ("FERROWYN_REGISTRY_WAIT_MS=abc is not a whole number from 0
// to 600000; taking 5000").
int NumberFromEnvironment(const char *name, int least, int most, int fallback);

// Sets `key` in device.conf, its other lines kept and the key on exactly
// one line, and in the opened device's settings (a device set up before it
// starts, as the scenario driver does).  False when the file could not be
// written.
bool SetSetting(std::string_view key, std::string_view value);

// The window system runs the idle hooks each time a message loop is about
// to wait for input; start-up runs the exit hooks after WinMain returns.
void AddIdleHook(std::function<void()> hook);
void RunIdleHooks();
void AddExitHook(std::function<void()> hook);
void RunExitHooks();

// The device's own word to the person (a storage warning): written to
// stderr at once, and shown by the presenter start-up sets (a message box
// of the device's own) the next time a message loop waits for input,
// after the idle hooks.
void PostNotice(std::string caption, std::string text);
using NoticePresenter = std::function<void(const std::string &caption, const std::string &text)>;
void SetNoticePresenter(NoticePresenter presenter);
// The same word, shown at once: for what the person must read before the
// process ends (changes lost at exit), when no wait for input comes again.
void ShowNoticeNow(std::string caption, std::string text);

} // namespace wce::device

#endif
