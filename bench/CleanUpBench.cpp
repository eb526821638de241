// clean_up over long candidate lists: its time must grow linearly.
#include <benchmark/benchmark.h>

#include "bench/BenchInputs.h"
#include "core/collection/CandidateList.h"
#include "core/collection/CleanUp.h"
#include "platform/AsciiCase.h"

namespace {

std::string in_upper_case(std::string text) {
    for (char& c : text) c = korimba::raise_ascii(c);
    return text;
}

// A sorted candidate list of `n` entries as a batch leaves it: media files
// and files that fail the keep test, every tenth entry twice or three times
// (a folder dropped twice), some in a second case, and the dropped folders.
std::vector<std::string> candidates(std::size_t n) {
    const auto& paths = korimba::bench::planned_paths(n);
    korimba::CandidateList list;
    std::size_t k = 0;
    for (const auto& p : paths) {
        if (list.size() >= n) break;
        list.insert(p);
        if (k % 10 == 0) list.insert(p);
        if (k % 40 == 0) list.insert(p);
        if (k % 50 == 0) list.insert(in_upper_case(p));
        if (k % 500 == 0) list.insert(p.substr(0, p.rfind('/')));
        ++k;
    }
    auto entries = list.release();
    entries.resize(std::min(entries.size(), n));
    return entries;
}

void BM_CleanUp(benchmark::State& state) {
    const auto input = candidates(static_cast<std::size_t>(state.range(0)));
    korimba::CandidateList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.replace_sorted(input);
        state.ResumeTiming();
        korimba::clean_up(list);
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.SetComplexityN(static_cast<std::int64_t>(input.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
    state.counters["kept"] = static_cast<double>(list.size());
}
BENCHMARK(BM_CleanUp)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Arg(800000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
