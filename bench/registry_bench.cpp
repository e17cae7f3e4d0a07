// registry_bench - the registry with a blocklist-sized host set: write
// 150,000 host entries into the active set, commit, reopen the hive from
// its database, enumerate them all as the host list does.  Each run is a
// fresh process on a fresh device; the figures are medians over the runs.
//
//   registry_bench [hosts [runs]]
#include <windows.h>

#include "crt/utf8.h"

#include "registry/registry_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct Figures {
    double write, commit, close, reopen, enumerate, total; // seconds
    double reference; // std::map insert and find of the same names, for the machine's speed
    long peakKiB;
    long baselineKiB;
    long listed;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Names shaped like a blocklist's: varied lengths, mostly 15 to 30 characters.
std::u16string HostName(long i)
{
    static const char16_t *words[] = {u"ads", u"track", u"pixel", u"metrics", u"cdn", u"beacon"};
    static const char16_t *zones[] = {u".example.com", u".example.net", u".test", u".example.org"};
    return std::u16string(words[i % 6]) + wce::Units(std::to_string(i * 2654435761u % 1000003)) +
           u"-" + wce::Units(std::to_string(i)) + zones[(i / 7) % 4];
}

// The key paths of all hosts, made before the clock starts (what is
// measured is the registry, not the making of test data) and kept as
// ASCII bytes so they add little to the peak memory.
class HostPaths
{
  public:
    explicit HostPaths(long hosts)
    {
        for (long i = 0; i < hosts; ++i) {
            for (char16_t c : u"Comm\\Tcpip\\Hosts\\" + HostName(i))
                bytes_ += char(c);
            ends_.push_back(bytes_.size());
        }
    }
    size_t Count() const { return ends_.size(); }
    // The path of host i, valid until the next call.
    const char16_t *Path(size_t i) const
    {
        size_t start = i == 0 ? 0 : ends_[i - 1];
        size_t length = ends_[i] - start;
        for (size_t k = 0; k < length; ++k)
            wide_[k] = char16_t(static_cast<unsigned char>(bytes_[start + k]));
        wide_[length] = 0;
        return wide_;
    }

  private:
    std::string bytes_;
    std::vector<size_t> ends_;
    mutable char16_t wide_[256];
};

// What the same paths cost in a plain std::map on this machine right now,
// so figures taken on a loaded machine can be read as ratios.
double Reference(const HostPaths &paths)
{
    auto start = std::chrono::steady_clock::now();
    std::map<std::u16string, uint32_t> map;
    for (size_t i = 0; i < paths.Count(); ++i)
        map[paths.Path(i)] = uint32_t(i);
    size_t found = 0;
    for (size_t i = 0; i < paths.Count(); ++i)
        found += map.count(paths.Path(i));
    if (found != paths.Count())
        std::abort();
    return Seconds(start);
}

Figures Run(long hosts)
{
    Figures f{};
    HostPaths paths(hosts);
    f.baselineKiB = PeakKiB();
    auto start = std::chrono::steady_clock::now();

    auto phase = std::chrono::steady_clock::now();
    for (long i = 0; i < hosts; ++i) {
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, paths.Path(size_t(i)), 0, nullptr, 0, 0, nullptr,
                           &key, nullptr) != ERROR_SUCCESS)
            std::abort();
        const BYTE address[4] = {0, 0, 0, BYTE(i)};
        RegSetValueEx(key, u"ipaddr", 0, REG_BINARY, address, 4);
        RegCloseKey(key);
    }
    f.write = Seconds(phase);

    phase = std::chrono::steady_clock::now();
    if (wce::registry::CommitNow() != wce::registry::CommitOutcome::Committed)
        std::abort();
    f.commit = Seconds(phase);

    // Closing checkpoints the journal into the database and frees the hive.
    phase = std::chrono::steady_clock::now();
    wce::registry::CloseHive();
    f.close = Seconds(phase);

    phase = std::chrono::steady_clock::now();
    HKEY set = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Comm\\Tcpip\\Hosts", 0, 0, &set) != ERROR_SUCCESS)
        std::abort();
    f.reopen = Seconds(phase);

    phase = std::chrono::steady_clock::now();
    WCHAR name[128];
    for (DWORD i = 0;; ++i) {
        DWORD chars = 128;
        if (RegEnumKeyEx(set, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::u16string path = std::u16string(u"Comm\\Tcpip\\Hosts\\") + name;
        HKEY entry = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &entry) != ERROR_SUCCESS)
            continue;
        BYTE address[4];
        DWORD size = 4;
        if (RegQueryValueEx(entry, u"ipaddr", nullptr, nullptr, address, &size) == ERROR_SUCCESS)
            ++f.listed;
        RegCloseKey(entry);
    }
    RegCloseKey(set);
    f.enumerate = Seconds(phase);
    f.total = Seconds(start);
    f.peakKiB = PeakKiB();
    f.reference = Reference(paths);
    return f;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    long hosts = argc > 1 ? std::atol(argv[1]) : 150000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<Figures> all;
    for (int run = 0; run < runs; ++run) {
        char pattern[] = "/tmp/ferrowyn-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return 1;
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return 1;
        pid_t child = fork();
        if (child == 0) {
            setenv("FERROWYN_DEVICE", pattern, 1);
            Figures f = Run(hosts);
            wce::registry::CloseHive();
            if (write(pipeFds[1], &f, sizeof f) != ssize_t(sizeof f))
                _exit(1);
            _exit(0);
        }
        Figures f{};
        bool ok = read(pipeFds[0], &f, sizeof f) == ssize_t(sizeof f);
        close(pipeFds[0]);
        close(pipeFds[1]);
        waitpid(child, nullptr, 0);
        std::filesystem::path device(pattern);
        long dbBytes = long(std::filesystem::file_size(device / "registry.db"));
        std::filesystem::remove_all(device);
        if (!ok || f.listed != hosts) {
            std::fprintf(stderr, "run %d failed (listed %ld of %ld)\n", run, f.listed, hosts);
            return 1;
        }
        std::printf("run %d: write %.3f s, commit %.3f s, close %.3f s, reopen %.3f s, "
                    "enumerate %.3f s, total %.3f s, peak %ld KiB, database %ld bytes\n",
                    run, f.write, f.commit, f.close, f.reopen, f.enumerate, f.total, f.peakKiB,
                    dbBytes);
        all.push_back(f);
    }
    auto median = [&](auto field) {
        std::vector<double> v;
        for (const Figures &f : all)
            v.push_back(field(f));
        return Median(v);
    };
    double perHost = 1e9 / double(hosts);
    double peak = median([](const Figures &f) { return double(f.peakKiB); });
    double baseline = median([](const Figures &f) { return double(f.baselineKiB); });
    std::printf("\n%ld hosts, median of %d runs:\n", hosts, runs);
    std::printf("  write      %7.0f ns/host\n", median([](auto &f) { return f.write; }) * perHost);
    std::printf("  commit     %7.0f ns/host\n", median([](auto &f) { return f.commit; }) * perHost);
    std::printf("  close      %7.0f ns/host\n", median([](auto &f) { return f.close; }) * perHost);
    std::printf("  reopen     %7.0f ns/host\n", median([](auto &f) { return f.reopen; }) * perHost);
    std::printf("  enumerate  %7.0f ns/host\n",
                median([](auto &f) { return f.enumerate; }) * perHost);
    double total = median([](auto &f) { return f.total; });
    double reference = median([](auto &f) { return f.reference; });
    std::printf("  whole run  %7.3f s\n", total);
    std::printf("  reference  %7.3f s for std::map insert+find of the same paths (whole run / "
                "reference = %.1f)\n",
                reference, total / reference);
    std::printf("  peak memory %.1f MiB (%.0f bytes/host; %.0f bytes/host above the %.1f MiB "
                "at start)\n",
                peak / 1024, peak * 1024 / double(hosts), (peak - baseline) * 1024 / double(hosts),
                baseline / 1024);
    return 0;
}
