#include "core/collection/PathOrder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "core/InParallel.h"
#include "core/text/Characters.h"
#include "platform/Directory.h"
#include "platform/NativePath.h"

namespace korimba {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Components are split at the system's separator alone ("\" on Windows, where
// a "/" in a listed path is never one).
constexpr char kSeparator = platform::kNativeSeparator;

// Length of the common prefix of a and b. Paths in one list share long
// prefixes (the folders they are in), so eight bytes are compared at a time.
std::size_t common_prefix(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x = 0, y = 0;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Compares the digit runs at a[i] and b[j] by value and moves both past them.
int compare_digit_runs(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const std::size_t a_start = i, b_start = j;
    while (i < a.size() && is_digit(a[i])) ++i;
    while (j < b.size() && is_digit(b[j])) ++j;
    const std::size_t a_len = i - a_start, b_len = j - b_start;
    if (a_len != b_len) return a_len < b_len ? -1 : 1;
    for (std::size_t k = 0; k < a_len; ++k)
        if (a[a_start + k] != b[b_start + k]) return a[a_start + k] < b[b_start + k] ? -1 : 1;
    return 0;
}

}  // namespace

int compare_paths_loosely(std::string_view a, std::string_view b) {
    // Equal bytes compare equal under every rule, so skip the common prefix;
    // but back up to the start of a digit run cut by it, and to where the
    // run's leading zeros start.
    std::size_t start = common_prefix(a, b);
    while (start > 0 && is_digit(a[start - 1])) --start;

    std::size_t i = start, j = start;
    while (i < a.size() && j < b.size()) {
        const char x = a[i], y = b[j];
        if (x == kSeparator || y == kSeparator) {
            if (x == y) {
                ++i;
                ++j;
                continue;
            }
            return x == kSeparator ? -1 : 1;  // that component ended first
        }
        if (is_digit(x) && is_digit(y)) {
            if (const int c = compare_digit_runs(a, i, b, j)) return c;
            continue;
        }
        const auto fx = static_cast<unsigned char>(fold_ascii(x));
        const auto fy = static_cast<unsigned char>(fold_ascii(y));
        if (fx != fy) return fx < fy ? -1 : 1;
        ++i;
        ++j;
    }
    if (i == a.size() && j == b.size()) return 0;
    return i == a.size() ? -1 : 1;  // the shorter one ran out of components or characters first
}

bool path_less(std::string_view a, std::string_view b) {
    if (const int c = compare_paths_loosely(a, b)) return c < 0;
    return a < b;
}

// Sorting many paths.
//
// Sorted with path_less, a million paths spend most of their time waiting for
// the strings to arrive from memory: every comparison reads two of them. So
// each path is given an order key, bytes that compare (unsigned, shorter first)
// as compare_paths_loosely compares the paths, and the sort works on a compact
// array of records that hold eight bytes of that key inline:
//
//   record (16 bytes):  | key: 8 key bytes, big-endian | index: u32 | pos: u32 |
//                         compared as one integer        the path     where the next
//                                                                      key bytes start
//   key bytes:  00            the path ended (padding)
//               01            the separator: the component ended, before any other byte
//               02            a byte 00..02; the key stops there
//               [30+n d..d]   a digit run by value: n <= 7 digits, no leading zeros
//               38            a run of 8 or more digits; the key stops there
//               x             any other byte, A-Z folded to a-z
//
//   "Disc 1/07 Song.mp3"  ->  d i s c 20 [31 1] 01 | [31 7] 20 s o n g . | m p [31 3] 00 00 00 00
//
// A digit run meets a byte only where the other path has no digit, and then the
// two compare as bytes; every digit and every run header lies in 30..39, which
// holds no other byte, so the header takes the run's place.
//
// The records are sorted by key; each group of records whose keys tie is then
// given the next eight key bytes and sorted again (a radix sort, eight bytes a
// digit). Before that, the bytes that all paths of the group share are skipped
// at once (the folders they are in), but never into a digit run. A group whose
// keys ended (or stopped) is ordered by path_less itself: the key is only ever
// cut short, never wrong, so path_less has the last word on every tie.
//
// A long list is split into parts, ranges of the final order, which a few
// threads then sort side by side.
namespace {

constexpr unsigned char kKeySeparator = 0x01;
constexpr unsigned char kKeyLowByte = 0x02;
constexpr unsigned char kKeyRun = 0x30;
constexpr unsigned char kKeyLongRun = 0x38;
constexpr std::size_t kKeyBytes = 8;
constexpr std::size_t kShortRunDigits = kKeyBytes - 1;  // a run's header and digits fit in one key

constexpr std::size_t kThreadsFrom = 1 << 16;  // fewer paths are sorted on one thread...
constexpr std::size_t kSplitFrom = 1 << 12;    // ...and fewer than this always are
constexpr unsigned kMostThreads = 8;           // the work waits on memory: more threads add little
constexpr std::size_t kPartsPerThread = 4;     // parts to share out, so no thread waits long at the end
constexpr std::size_t kSamplesPerPart = 16;    // paths drawn per part to find where to cut
static_assert(kMostThreads * kPartsPerThread <= 256, "a part's number is kept in a byte");

struct SortRecord {
    std::uint64_t key = 0;
    std::uint32_t index = 0;
    std::uint32_t pos = 0;
};

// Hints that *address will be read soon. The paths lie all over the heap, so
// the loops over records fetch each path's string kNear records ahead and the
// string object (which says where the text is) kFar ahead: several reads are
// in flight instead of one. (Called straight from the loops: GCC drops
// prefetches from a helper it thinks has no effect.)
inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
constexpr std::size_t kNear = 8;
constexpr std::size_t kFar = 16;

std::string_view rest_of(const std::vector<std::string>& paths, const SortRecord& r) {
    return std::string_view(paths[r.index]).substr(r.pos);
}

// Fills r.key with the next key bytes of `path` from r.pos on, and moves r.pos
// to where the following key starts. Every key starts where a digit run or a
// byte starts: a run that does not fit is cut here and starts the next key
// again (the records that tie on this key cut it at the same place).
void take_key(std::string_view path, SortRecord& r) {
    unsigned char out[kKeyBytes] = {};
    std::size_t n = 0, p = r.pos;
    while (n < kKeyBytes && p < path.size()) {
        const char c = path[p];
        if (c == kSeparator) {
            out[n++] = kKeySeparator;
            ++p;
        } else if (is_digit(c)) {
            std::size_t first = p;
            while (first < path.size() && path[first] == '0') ++first;
            std::size_t end = first;
            while (end < path.size() && is_digit(path[end])) ++end;
            if (end - first > kShortRunDigits) {
                out[n++] = kKeyLongRun;
                p = path.size();
                break;
            }
            out[n++] = static_cast<unsigned char>(kKeyRun + (end - first));
            while (first < end && n < kKeyBytes) out[n++] = static_cast<unsigned char>(path[first++]);
            if (first < end) break;  // cut: p stays at the run
            p = end;
        } else if (static_cast<unsigned char>(c) <= kKeyLowByte) {
            out[n++] = kKeyLowByte;
            p = path.size();
            break;
        } else {
            out[n++] = static_cast<unsigned char>(fold_ascii(c));
            ++p;
        }
    }
    std::uint64_t key = 0;
    for (const unsigned char b : out) key = key << 8 | b;
    r.key = key;
    r.pos = static_cast<std::uint32_t>(p);
}

// How many bytes the paths of [first, last) share with `reference` from their pos on.
std::size_t shared_with(std::string_view reference, const std::vector<std::string>& paths,
                        const SortRecord* first, const SortRecord* last) {
    std::size_t shared = reference.size();
    for (const SortRecord* r = first; r != last && shared > 0; ++r) {
        const auto left = static_cast<std::size_t>(last - r);
        if (left > kFar) prefetch(&paths[r[kFar].index]);
        if (left > kNear) prefetch(paths[r[kNear].index].data() + r[kNear].pos);
        shared = std::min(shared, common_prefix(reference, rest_of(paths, *r)));
    }
    return shared;
}

// `shared` bytes of `reference`, backed up to the start of a digit run they cut:
// equal bytes have equal keys, but a run is compared whole.
std::size_t before_run(std::string_view reference, std::size_t shared) {
    while (shared > 0 && is_digit(reference[shared - 1])) --shared;
    return shared;
}

// Skips `shared` bytes of each path and takes its next key.
void take_keys(const std::vector<std::string>& paths, SortRecord* first, SortRecord* last,
               std::size_t shared) {
    for (SortRecord* r = first; r != last; ++r) {
        const auto left = static_cast<std::size_t>(last - r);
        if (left > kFar) prefetch(&paths[r[kFar].index]);
        if (left > kNear) prefetch(paths[r[kNear].index].data() + r[kNear].pos);
        r->pos += static_cast<std::uint32_t>(shared);
        take_key(paths[r->index], *r);
    }
}

// Sorts [first, last), whose keys are taken; the ties still to sort wait on a stack.
void sort_by_keys(const std::vector<std::string>& paths, SortRecord* first, SortRecord* last) {
    const auto by_key = [](const SortRecord& a, const SortRecord& b) { return a.key < b.key; };
    const auto by_path = [&paths](const SortRecord& a, const SortRecord& b) {
        return path_less(paths[a.index], paths[b.index]);
    };
    std::vector<std::pair<SortRecord*, SortRecord*>> ties;
    for (;;) {
        std::sort(first, last, by_key);
        for (SortRecord* a = first; a != last;) {
            SortRecord* b = a + 1;
            while (b != last && b->key == a->key) ++b;
            if (b - a > 1) {
                if ((a->key & 0xFF) == 0)
                    std::sort(a, b, by_path);  // every key of the tie ended or stopped
                else
                    ties.emplace_back(a, b);
            }
            a = b;
        }
        if (ties.empty()) return;
        std::tie(first, last) = ties.back();
        ties.pop_back();
        const std::string_view reference = rest_of(paths, *first);
        take_keys(paths, first, last, before_run(reference, shared_with(reference, paths, first + 1, last)));
    }
}

// Takes the first key of every path, after what all paths of the list share;
// slice t of `threads` runs on a thread of its own.
void take_first_keys(const std::vector<std::string>& paths, std::vector<SortRecord>& records,
                     unsigned threads) {
    const std::size_t count = records.size();
    const auto slice = [&](std::size_t t) {
        return std::pair{records.data() + count * t / threads, records.data() + count * (t + 1) / threads};
    };
    std::vector<std::size_t> shared_in(threads);
    in_parallel(threads, threads, [&](std::size_t t) {
        const auto [first, last] = slice(t);
        shared_in[t] = shared_with(paths[0], paths, first, last);
    });
    const std::size_t shared = before_run(paths[0], *std::min_element(shared_in.begin(), shared_in.end()));
    in_parallel(threads, threads, [&](std::size_t t) {
        const auto [first, last] = slice(t);
        take_keys(paths, first, last, shared);
    });
}

// Sorts the records on several threads: cut at paths drawn from the list, the
// parts are ranges of the final order of about the same size, however the
// paths are spread over the folders, and each is sorted on its own.
void sort_in_parts(const std::vector<std::string>& paths, std::vector<SortRecord>& records,
                   unsigned threads) {
    const std::size_t count = records.size();
    const auto less = [&paths](const SortRecord& a, const SortRecord& b) {
        return a.key != b.key ? a.key < b.key : path_less(paths[a.index], paths[b.index]);
    };
    const std::size_t parts = std::size_t{threads} * kPartsPerThread;
    const std::size_t samples = parts * kSamplesPerPart;
    std::vector<SortRecord> cuts;
    for (std::size_t k = 0; k < samples; ++k) cuts.push_back(records[k * count / samples]);
    std::sort(cuts.begin(), cuts.end(), less);
    for (std::size_t part = 1; part < parts; ++part) cuts[part - 1] = cuts[part * kSamplesPerPart];
    cuts.resize(parts - 1);

    std::vector<std::uint8_t> part_of(count);
    in_parallel(threads, threads, [&](std::size_t t) {
        for (std::size_t i = count * t / threads; i < count * (t + 1) / threads; ++i)
            part_of[i] = static_cast<std::uint8_t>(
                std::upper_bound(cuts.begin(), cuts.end(), records[i], less) - cuts.begin());
    });
    std::vector<std::size_t> starts(parts + 1);
    for (const std::uint8_t part : part_of) ++starts[part + 1u];
    for (std::size_t part = 0; part < parts; ++part) starts[part + 1] += starts[part];
    {
        std::vector<SortRecord> split(count);
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < count; ++i) split[next[part_of[i]]++] = records[i];
        records.swap(split);
    }
    in_parallel(threads, parts, [&](std::size_t part) {
        sort_by_keys(paths, records.data() + starts[part], records.data() + starts[part + 1]);
    });
}

}  // namespace

void sort_paths(std::vector<std::string>& paths, unsigned threads) {
    const std::size_t count = paths.size();
    if (count < 2) return;
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    if (count > kLimit ||
        std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return p.size() > kLimit; })) {
        // Beyond what a record can hold.
        std::sort(paths.begin(), paths.end(),
                  [](const std::string& a, const std::string& b) { return path_less(a, b); });
        return;
    }
    if (threads == 0) threads = count < kThreadsFrom ? 1 : platform::usable_cpu_count();  // the CPUs this process may use
    threads = count < kSplitFrom ? 1 : std::clamp(threads, 1u, kMostThreads);

    std::vector<SortRecord> records(count);
    for (std::size_t i = 0; i < count; ++i) records[i].index = static_cast<std::uint32_t>(i);
    take_first_keys(paths, records, threads);
    if (threads == 1)
        sort_by_keys(paths, records.data(), records.data() + count);
    else
        sort_in_parts(paths, records, threads);

    // Move each string once, into its place.
    std::vector<std::string> sorted(count);
    in_parallel(threads, threads, [&](std::size_t t) {
        const std::size_t first = count * t / threads, last = count * (t + 1) / threads;
        for (std::size_t k = first; k < last; ++k) {
            if (k + kFar < last) prefetch(&paths[records[k + kFar].index]);
            sorted[k] = std::move(paths[records[k].index]);
        }
    });
    paths.swap(sorted);
}

void merge_paths(std::vector<std::string>& sorted, std::vector<std::string>& more) {
    if (more.empty()) return;
    if (sorted.empty()) {
        sorted.swap(more);
        return;
    }
    std::vector<std::string> merged;
    merged.reserve(sorted.size() + more.size());
    std::size_t i = 0, j = 0;
    while (i < sorted.size() && j < more.size()) {
        // Neighbours in the order may lie far apart in memory.
        if (i + kFar < sorted.size()) prefetch(sorted[i + kFar].data());
        if (j + kFar < more.size()) prefetch(more[j + kFar].data());
        if (path_less(more[j], sorted[i]))
            merged.push_back(std::move(more[j++]));
        else
            merged.push_back(std::move(sorted[i++]));
    }
    std::move(sorted.begin() + static_cast<std::ptrdiff_t>(i), sorted.end(), std::back_inserter(merged));
    std::move(more.begin() + static_cast<std::ptrdiff_t>(j), more.end(), std::back_inserter(merged));
    sorted.swap(merged);
    more.clear();
}

}  // namespace korimba
