// device.cpp - the emulated device's data directory, settings and hooks.
#include "device/device.h"

#include "device/plain_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <system_error>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace wce::device
{

namespace fs = std::filesystem;

namespace
{

fs::path DefaultDataDirectory()
{
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "ferrowyn" / "device";
    if (const char *home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "ferrowyn" / "device";
    // No home at all (a bare service account): keep the device beside the process.
    return fs::current_path() / "ferrowyn-device";
}

// Nothing when `dir` is a folder now (made if it was not there); else
// why not, for the person, with what to do.
std::optional<std::string> EnsureDirectory(const fs::path &dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec && fs::is_directory(dir, ec))
        return std::nullopt;
    struct stat st {
    };
    if (stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return "the device folder " + dir.string() + " is " +
               (S_ISREG(st.st_mode) ? "a file" : KindOfFile(st.st_mode)) +
               ", not a folder: name a folder with FERROWYN_DEVICE";
    return "the device folder " + dir.string() + " cannot be made (" +
           (ec ? ec.message() : std::string("not a folder")) +
           "): name a folder you may write with FERROWYN_DEVICE";
}

// A device made now holds what every device holds from its first use: an
// empty file store and its settings with their defaults, for people to
// find and edit.
void SetUpNewDevice(const fs::path &dir)
{
    EnsureDirectory(dir / "files");
    std::ofstream conf(dir / "device.conf");
    conf << "# Settings of the emulated device, one NAME=VALUE a line.\n"
            "# Vertical pixels per inch of the display (48 to 480).\n"
            "logpixelsy=96\n";
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// The lines key=value of device.conf, in their order; comments, blank
// lines and lines without '=' left out.
Settings ReadSettings(const fs::path &conf)
{
    Settings settings;
    std::ifstream in(conf);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        settings.emplace_back(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
    }
    return settings;
}

// The device this process has opened: the directory its name gave and the
// settings device.conf held then.  A device does not change its screen's
// density while it runs, so nothing here looks at the file system again
// until another directory is named.  What named it (FERROWYN_DEVICE, or
// else the variables of the default) is kept as it was, so that asking
// again costs a comparison of those texts.
struct OpenedDevice {
    std::string named;  // FERROWYN_DEVICE, XDG_DATA_HOME and HOME, each ended by a NUL
    fs::path directory; // empty until a device is opened
    Settings settings;
    std::optional<std::string> problem;    // why the directory cannot serve, said once
    std::vector<std::string> toldSettings; // settings said to be unusable
};

OpenedDevice &TheDevice()
{
    static OpenedDevice device;
    return device;
}

// True when `named` holds exactly these variables' texts, as NamesOf writes them.
bool NamedBy(std::string_view named, std::initializer_list<const char *> variables)
{
    for (const char *variable : variables) {
        const char *value = std::getenv(variable);
        std::string_view text = value ? value : "";
        if (named.size() <= text.size() || named.substr(0, text.size()) != text ||
            named[text.size()] != '\0')
            return false;
        named.remove_prefix(text.size() + 1);
    }
    return named.empty();
}

std::string NamesOf(std::initializer_list<const char *> variables)
{
    std::string named;
    for (const char *variable : variables) {
        const char *value = std::getenv(variable);
        named += value ? value : "";
        named += '\0';
    }
    return named;
}

constexpr std::initializer_list<const char *> NamingVariables = {"FERROWYN_DEVICE", "XDG_DATA_HOME",
                                                                 "HOME"};

// The device its name gives, opened (and made, on first use) when it is
// not the one open already.
OpenedDevice &OpenDevice()
{
    OpenedDevice &device = TheDevice();
    if (!device.directory.empty() && NamedBy(device.named, NamingVariables))
        return device;
    const char *named = std::getenv("FERROWYN_DEVICE");
    fs::path dir = (named && *named) ? fs::path(named) : DefaultDataDirectory();
    std::error_code ec;
    bool made = !fs::exists(dir, ec) && !ec;
    device.problem = EnsureDirectory(dir);
    device.toldSettings.clear();
    if (device.problem) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, device.problem->c_str());
        std::fflush(stderr);
    } else if (made) {
        SetUpNewDevice(dir);
    }
    device.named = NamesOf(NamingVariables);
    device.directory = dir;
    device.settings = ReadSettings(dir / "device.conf");
    return device;
}

std::vector<std::function<void()>> &IdleHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

std::vector<std::function<void()>> &ExitHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

struct Notice {
    std::string caption;
    std::string text;
};

struct Notices {
    std::vector<Notice> waiting;
    NoticePresenter presenter;
    bool presenting = false;
};

// Never destroyed: the registry may still have something to say at exit.
Notices &TheNotices()
{
    static auto *notices = new Notices;
    return *notices;
}

// A box waits for input itself, and so runs the idle hooks again.
void PresentNotices()
{
    Notices &notices = TheNotices();
    if (!notices.presenter || notices.presenting)
        return;
    notices.presenting = true;
    while (!notices.waiting.empty()) {
        Notice notice = std::move(notices.waiting.front());
        notices.waiting.erase(notices.waiting.begin());
        notices.presenter(notice.caption, notice.text);
    }
    notices.presenting = false;
}

} // namespace

fs::path DataDirectory()
{
    return OpenDevice().directory;
}

std::optional<std::string> DeviceProblem()
{
    return OpenDevice().problem;
}

fs::path FileStoreRoot()
{
    fs::path root = DataDirectory() / "files";
    // A file store that cannot be made fails each open of its files,
    // which says so in its own way.
    EnsureDirectory(root);
    return root;
}

std::string Setting(std::string_view key, std::string_view fallback)
{
    for (const auto &[name, value] : OpenDevice().settings) {
        if (name == key)
            return value;
    }
    return std::string(fallback);
}

namespace
{

// `text` as a whole number from `least` to `most`, or nothing.
std::optional<int> WholeNumber(std::string_view text, int least, int most)
{
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < least || number > most)
        return std::nullopt;
    return number;
}

// Says once, of `where` (a file, or the environment), that NAME=VALUE
// cannot be used.
void TellUnusable(std::vector<std::string> &told, const std::string &where, std::string_view name,
                  std::string_view value, int least, int most, int fallback)
{
    if (std::find(told.begin(), told.end(), name) != told.end())
        return;
    told.emplace_back(name);
    std::fprintf(stderr, "%s: %s%.*s=%.*s is not a whole number from %d to %d; taking %d\n",
                 program_invocation_short_name, where.c_str(), static_cast<int>(name.size()),
                 name.data(), static_cast<int>(value.size()), value.data(), least, most, fallback);
    std::fflush(stderr);
}

} // namespace

int NumberSetting(std::string_view key, int least, int most, int fallback)
{
    OpenedDevice &device = OpenDevice();
    for (const auto &[name, value] : device.settings) {
        if (name != key)
            continue;
        if (std::optional<int> number = WholeNumber(value, least, most))
            return *number;
        TellUnusable(device.toldSettings, (device.directory / "device.conf").string() + ": ", key,
                     value, least, most, fallback);
        return fallback;
    }
    return fallback;
}

int NumberFromEnvironment(const char *name, int least, int most, int fallback)
{
    static std::vector<std::string> told;
    const char *value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    if (std::optional<int> number = WholeNumber(value, least, most))
        return *number;
    TellUnusable(told, "", name, value, least, most, fallback);
    return fallback;
}

bool SetSetting(std::string_view key, std::string_view value)
{
    OpenedDevice &device = OpenDevice();
    fs::path conf = device.directory / "device.conf";
    std::string kept;
    {
        std::ifstream in(conf);
        std::string line;
        while (std::getline(in, line)) {
            if (line.starts_with(std::string(key) + "="))
                continue;
            kept += line + "\n";
        }
    }
    std::ofstream out(conf, std::ios::trunc);
    out << kept << key << "=" << value << "\n";
    out.close();
    device.settings = ReadSettings(conf);
    return static_cast<bool>(out);
}

void AddIdleHook(std::function<void()> hook)
{
    IdleHooks().push_back(std::move(hook));
}

void RunIdleHooks()
{
    for (auto &hook : IdleHooks())
        hook();
    PresentNotices();
}

void AddExitHook(std::function<void()> hook)
{
    ExitHooks().push_back(std::move(hook));
}

void RunExitHooks()
{
    for (auto &hook : ExitHooks())
        hook();
}

} // namespace wce::device

namespace wce::device
{

void PostNotice(std::string caption, std::string text)
{
    std::fprintf(stderr, "ferrowyn: %s\n", text.c_str());
    std::fflush(stderr);
    TheNotices().waiting.push_back(Notice{std::move(caption), std::move(text)});
}

void SetNoticePresenter(NoticePresenter presenter)
{
    TheNotices().presenter = std::move(presenter);
}

void ShowNoticeNow(std::string caption, std::string text)
{
    PostNotice(std::move(caption), std::move(text));
    PresentNotices();
}

} // namespace wce::device
