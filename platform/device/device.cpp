// device.cpp - the emulated device's data directory, settings and hooks.
#include "device/device.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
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

void EnsureDirectory(const fs::path &dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        std::fprintf(stderr, "ferrowyn: cannot create the device directory %s: %s\n", dir.c_str(),
                     ec.message().c_str());
}

// A device made now holds what every device holds from its first use: an
// empty file store and its settings with their defaults, for people to
// find and edit.
void SetUpNewDevice(const fs::path &dir)
{
    EnsureDirectory(dir / "files");
    std::ofstream conf(dir / "device.conf");
    conf << "# Settings of the emulated device, one NAME=VALUE a line.\n"
            "# Vertical pixels per inch of the display.\n"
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
    const char *named = std::getenv("FERROWYN_DEVICE");
    fs::path dir = (named && *named) ? fs::path(named) : DefaultDataDirectory();
    std::error_code ec;
    bool made = !fs::exists(dir, ec) && !ec;
    EnsureDirectory(dir);
    if (made)
        SetUpNewDevice(dir);
    return dir;
}

fs::path FileStoreRoot()
{
    fs::path root = DataDirectory() / "files";
    EnsureDirectory(root);
    return root;
}

std::string Setting(std::string_view key, std::string_view fallback)
{
    std::ifstream conf(DataDirectory() / "device.conf");
    std::string line;
    while (std::getline(conf, line)) {
        std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (Trim(text.substr(0, equals)) == key)
            return std::string(Trim(text.substr(equals + 1)));
    }
    return std::string(fallback);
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

} // namespace wce::device
