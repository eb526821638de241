#pragma once
// Work spread over a few threads, for the core's long passes (sorting the
// candidate list, making a long HTML list).

#include <atomic>
#include <cstddef>
#include <future>
#include <system_error>
#include <vector>

namespace korimba {

/// Calls work(part) for each part in [0, parts), spread over up to `threads`
/// threads, the caller's among them. An exception reaches the caller once every
/// thread has stopped.
template <class Work>
void in_parallel(unsigned threads, std::size_t parts, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t part; (part = next.fetch_add(1)) < parts;) work(part);
    };
    std::vector<std::future<void>> helpers;
    for (unsigned t = 1; t < threads && t < parts; ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, worker));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work
        }
    }
    worker();
    for (auto& helper : helpers) helper.get();
}

}  // namespace korimba
