// The finder's walk over a library on disk, with the 33 patterns, the folder
// walker's on one thread and on all the process may use, its walk of a
// 10,000-deep chain of folders at a low and a high open-file limit, and the
// session's whole batch of one dropped folder (walk, candidate list, clean-up).
//
// The tree is KORIMBA_BENCH_LIBRARY when set (a folder made by make_library),
// otherwise a library of 20,000 files made in a temporary folder and removed
// at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/SyntheticLibrary.h"
#include "core/collection/FolderWalker.h"
#include "core/collection/MediaTypes.h"
#include "core/session/Session.h"
#include "platform/DiscardingClipboard.h"
#include "platform/Directory.h"
#include "platform/LocalTime.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;

class TemporaryLibrary {
public:
    TemporaryLibrary() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/korimba-bench-XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        root_ = templ;
        const korimba::bench::SyntheticLibrary library(20000, 1);
        library.create(root_);
        library.set_times(root_, std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
    }
    ~TemporaryLibrary() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TemporaryLibrary(const TemporaryLibrary&) = delete;
    TemporaryLibrary& operator=(const TemporaryLibrary&) = delete;
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

const std::string& library_root() {
    static const std::string given = [] {
        const char* env = std::getenv("KORIMBA_BENCH_LIBRARY");
        return std::string(env ? env : "");
    }();
    if (!given.empty()) return given;
    static const TemporaryLibrary made;
    return made.root();
}

std::int64_t threshold_ticks_1000_days_ago() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return (now - 1000LL * 86400) * kTicksPerSecond + korimba::platform::kUnixEpochTicks;
}

// Argument: the number of threads, 0 for as many as the process may use.
void BM_WalkerWalk(benchmark::State& state) {
    const std::string& root = library_root();
    korimba::FolderWalker::Settings settings;
    settings.threshold = threshold_ticks_1000_days_ago();
    settings.threads = static_cast<unsigned>(state.range(0));
    std::size_t found = 0, folders = 0, threads = 0;
    for (auto _ : state) {
        korimba::FolderWalker walker(settings);
        walker.walk(root);
        std::vector<std::string> paths;
        walker.take_found(paths);
        found = paths.size();
        folders = walker.progress().folders;
        threads = walker.threads();
        benchmark::DoNotOptimize(paths.data());
        state.PauseTiming();
        paths = {};  // the paths' memory is freed off the clock
        state.ResumeTiming();
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["folders"] = static_cast<double>(folders);
    state.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(BM_WalkerWalk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chain of `depth` folders, each holding one media file, in a temporary
// folder: made through descriptors, as the path soon passes PATH_MAX.
class DeepTree {
public:
    explicit DeepTree(int depth) {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/korimba-bench-deep-XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        root_ = templ;
        int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < depth && fd >= 0; ++level) {
            ::mkdirat(fd, "d", 0755);
            const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = child;
            const int file = ::openat(fd, "a.mp3", O_WRONLY | O_CREAT, 0644);
            if (file >= 0) ::close(file);
        }
        if (fd >= 0) ::close(fd);
    }
    ~DeepTree() {
        // rm walks by descriptors too.
        const int status = std::system(("rm -rf '" + root_ + "'").c_str());
        (void)status;
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// Arguments: the depth, and the soft limit of open descriptors during the
// walk, on all the CPUs the process may use. A limit that left each worker
// no folder to hold made every folder open from the root: quadratic.
void BM_WalkerDeepTree(benchmark::State& state) {
    static const DeepTree tree(10000);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(state.range(0));
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) {
        state.SkipWithError("cannot set the open-file limit");
        return;
    }
    std::size_t found = 0, threads = 0;
    for (auto _ : state) {
        korimba::FolderWalker walker({0, 0});
        walker.walk(tree.root());
        std::vector<std::string> paths;
        walker.take_found(paths);
        found = paths.size();
        threads = walker.threads();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    state.counters["found"] = static_cast<double>(found);
    state.counters["threads"] = static_cast<double>(threads);
}
BENCHMARK(BM_WalkerDeepTree)->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A view that shows nothing and leaves the question unanswered, so nothing is written.
class SilentView final : public korimba::SessionView {
public:
    void show_caption(const std::string&) override {}
    void show_status(korimba::StatusDisplay) override {}
    void ask_add_files() override {}
    void close_add_files() override {}
    void tell(const korimba::Notice&) override {}
    std::optional<std::string> choose_file(const korimba::SaveFileRequest&) override { return std::nullopt; }
    void quit() override {}
    void wait_for_search(korimba::RunningSearch& search) override {
        while (!search.wait_for(std::chrono::milliseconds(100))) search.collect();
    }
    void let_events_run(const korimba::SearchProgress&) override {}
};

void BM_SessionOfOneFolder(benchmark::State& state) {
    const std::string& root = library_root();
    const std::string nowhere = (std::filesystem::temp_directory_path() / "korimba-bench-none").string();
    korimba::platform::DiscardingClipboard clipboard;
    std::size_t kept = 0;
    for (auto _ : state) {
        korimba::SessionEnvironment environment;
        // No settings of the user's take part: a file that is not there, read only if present.
        environment.settings_path = nowhere + "/TOVEN.ini";
        environment.desktop_folder = [&] { return nowhere; };
        environment.now = [] { return korimba::platform::now_local(); };
        environment.clipboard = &clipboard;
        SilentView view;
        korimba::Session session(view, std::move(environment));
        session.start(korimba::SettingsUse::ReadIfPresent);
        session.take_drop(std::vector<std::string>{root});
        kept = session.candidates().size();
        benchmark::DoNotOptimize(session.candidates().entries().data());
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_SessionOfOneFolder)->Unit(benchmark::kMillisecond);

}  // namespace
