// The finder's walk over a library on disk, with the 33 patterns, and the
// whole intake of one folder (walk, candidate list, clean-up).
//
// The tree is KORIMBA_BENCH_LIBRARY when set (a folder made by make_library),
// otherwise a library of 20,000 files made in a temporary folder and removed
// at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/SyntheticLibrary.h"
#include "core/collection/ClsFindFile.h"
#include "core/collection/Intake.h"
#include "core/collection/MediaTypes.h"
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

void BM_FinderWalk(benchmark::State& state) {
    const std::string& root = library_root();
    const auto patterns = korimba::search_patterns();
    const std::int64_t threshold = threshold_ticks_1000_days_ago();
    std::int64_t reported = 0, yields = 0;
    for (auto _ : state) {
        korimba::ClsFindFile finder;
        finder.Patterns(patterns);
        finder.ThresholdTicks(threshold);
        reported = yields = 0;
        finder.Find = [&](const std::string& path) {
            benchmark::DoNotOptimize(path.data());
            ++reported;
        };
        finder.Yield = [&] { ++yields; };
        finder.SearchFiles(root);
    }
    state.counters["reported"] = static_cast<double>(reported);
    state.counters["entries"] = static_cast<double>(yields);
    state.SetItemsProcessed(state.iterations() * yields);
}
BENCHMARK(BM_FinderWalk)->Unit(benchmark::kMillisecond);

class SilentHost final : public korimba::IntakeHost {
public:
    void set_caption(const std::string&) override {}
    void set_timer_enabled(bool) override {}
    void hide_status_frame() override {}
    void set_status_text(const std::string&) override {}
    void kakunin() override {}
    void save_pass() override {}
    void yield() override {}
};

void BM_IntakeOfOneFolder(benchmark::State& state) {
    const std::string& root = library_root();
    std::size_t kept = 0;
    for (auto _ : state) {
        korimba::Collection collection;
        korimba::ProgramState program;
        SilentHost host;
        korimba::Intake intake(collection, program, host);
        collection.Text3 = korimba::threshold_text(korimba::platform::now_local());
        intake.drop(std::vector<std::string>{root});
        kept = collection.List2.size();
        benchmark::DoNotOptimize(collection.List2.entries().data());
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_IntakeOfOneFolder)->Unit(benchmark::kMillisecond);

}  // namespace
