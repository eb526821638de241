// The candidate list: many insertions in the order a walk reports them, then
// the one read that the clean-up makes.
#include <benchmark/benchmark.h>

#include "bench/BenchInputs.h"
#include "core/collection/CandidateList.h"

namespace {

void insert_then_read(benchmark::State& state, const std::vector<std::string>& paths) {
    state.SetComplexityN(static_cast<std::int64_t>(paths.size()));
    for (auto _ : state) {
        korimba::CandidateList list;
        for (const auto& p : paths) list.insert(p);
        benchmark::DoNotOptimize(list.entries().data());
        state.PauseTiming();  // freeing the list is not the list's work
        list.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
    state.counters["entries"] = static_cast<double>(paths.size());
}

// Folder by folder, as a walk reports them.
void BM_CandidateList_WalkOrder(benchmark::State& state) {
    const auto paths =
        korimba::bench::in_walk_order(korimba::bench::planned_paths(static_cast<std::size_t>(state.range(0))), 7);
    insert_then_read(state, paths);
}
BENCHMARK(BM_CandidateList_WalkOrder)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// In no order at all: the worst case for a sort.
void BM_CandidateList_RandomOrder(benchmark::State& state) {
    const auto paths =
        korimba::bench::shuffled(korimba::bench::planned_paths(static_cast<std::size_t>(state.range(0))), 7);
    insert_then_read(state, paths);
}
BENCHMARK(BM_CandidateList_RandomOrder)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
