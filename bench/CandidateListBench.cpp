// The candidate list: many insertions in the order a walk reports them, then
// the one read that the clean-up makes.
#include <benchmark/benchmark.h>

#include "bench/BenchInputs.h"
#include "core/collection/CandidateList.h"
#include "core/collection/PathOrder.h"

namespace {

// The finder builds each path just before it inserts it, so the text that an
// insertion copies is fresh in memory. Copied in insertion order, the paths lie
// in memory in that order too; a shuffled vector of strings would make every
// copy read from a random place, which no batch does.
std::vector<std::string> laid_out(const std::vector<std::string>& paths) {
    return std::vector<std::string>(paths.begin(), paths.end());
}

// Folder by folder, as a walk reports them.
std::vector<std::string> walk_order(const benchmark::State& state) {
    return laid_out(korimba::bench::in_walk_order(
        korimba::bench::planned_paths(static_cast<std::size_t>(state.range(0))), 7));
}

// In no order at all: the worst case for a sort.
std::vector<std::string> random_order(const benchmark::State& state) {
    return laid_out(
        korimba::bench::shuffled(korimba::bench::planned_paths(static_cast<std::size_t>(state.range(0))), 7));
}

void count_entries(benchmark::State& state, std::size_t entries) {
    state.SetComplexityN(static_cast<std::int64_t>(entries));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries));
    state.counters["entries"] = static_cast<double>(entries);
}

// The insertions (copies of the paths included) and the first read.
void insert_then_read(benchmark::State& state, const std::vector<std::string>& paths) {
    for (auto _ : state) {
        korimba::CandidateList list;
        for (const auto& p : paths) list.insert(p);
        benchmark::DoNotOptimize(list.entries().data());
        state.PauseTiming();  // freeing the list is not the list's work
        list.clear();
        state.ResumeTiming();
    }
    count_entries(state, paths.size());
}

// The first read alone: sorting what was inserted.
void read_after_insertions(benchmark::State& state, const std::vector<std::string>& paths) {
    for (auto _ : state) {
        state.PauseTiming();
        korimba::CandidateList list;
        for (const auto& p : paths) list.insert(p);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.entries().data());
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
    count_entries(state, paths.size());
}

void BM_CandidateList_WalkOrder(benchmark::State& state) { insert_then_read(state, walk_order(state)); }
void BM_CandidateList_RandomOrder(benchmark::State& state) { insert_then_read(state, random_order(state)); }
void BM_CandidateList_ReadOnly_WalkOrder(benchmark::State& state) {
    read_after_insertions(state, walk_order(state));
}
void BM_CandidateList_ReadOnly_RandomOrder(benchmark::State& state) {
    read_after_insertions(state, random_order(state));
}

// A second drop: a sorted list of nine tenths of the paths takes the last tenth
// in, and the read merges the two. Only that read is timed.
void BM_CandidateList_SecondDrop(benchmark::State& state) {
    const auto paths = random_order(state);
    const std::size_t first_drop = paths.size() / 10 * 9;
    for (auto _ : state) {
        state.PauseTiming();
        korimba::CandidateList list;
        for (std::size_t i = 0; i < first_drop; ++i) list.insert(paths[i]);
        benchmark::DoNotOptimize(list.entries().data());
        for (std::size_t i = first_drop; i < paths.size(); ++i) list.insert(paths[i]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.entries().data());
        state.PauseTiming();
        list.clear();
        state.ResumeTiming();
    }
    count_entries(state, paths.size());
}

// The sort alone, on a given number of threads (0: as many as it picks itself).
void sort_on_threads(benchmark::State& state, const std::vector<std::string>& paths) {
    const auto threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = paths;
        state.ResumeTiming();
        korimba::sort_paths(copy, threads);
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        std::vector<std::string>().swap(copy);  // all of it freed while paused
        state.ResumeTiming();
    }
    count_entries(state, paths.size());
}

void BM_CandidateList_SortOnly_WalkOrder(benchmark::State& state) {
    sort_on_threads(state, walk_order(state));
}
void BM_CandidateList_SortOnly_RandomOrder(benchmark::State& state) {
    sort_on_threads(state, random_order(state));
}

// Wall time: the sort may use several threads.
void list_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
    b->Complexity(benchmark::oNLogN);
}

void thread_counts(benchmark::internal::Benchmark* b) {
    b->ArgNames({"paths", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const int threads : {1, 2, 4, 8, 0}) b->Args({1000000, threads});
}

BENCHMARK(BM_CandidateList_WalkOrder)->Apply(list_sizes);
BENCHMARK(BM_CandidateList_RandomOrder)->Apply(list_sizes);
BENCHMARK(BM_CandidateList_ReadOnly_WalkOrder)->Apply(list_sizes);
BENCHMARK(BM_CandidateList_ReadOnly_RandomOrder)->Apply(list_sizes);
BENCHMARK(BM_CandidateList_SecondDrop)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CandidateList_SortOnly_WalkOrder)->Apply(thread_counts);
BENCHMARK(BM_CandidateList_SortOnly_RandomOrder)->Apply(thread_counts);

}  // namespace
