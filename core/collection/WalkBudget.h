#pragma once
// The walker's one budget of descriptors, drawn from the open-file limit.
// Whatever a walk holds open is counted here:
// - the root, one;
// - per worker, the folders it has in hand: the one being listed or opened,
//   the folder that lists it, a step of a long path, a link target's folder
//   in use, and a spare (kInHand); and the last folders it listed on its way
//   down, held so that their sub-folders open by name (`held`);
// - the folders that links led to, which everything below such a link opens
//   below: kept in one cache of `bases` places shared by all workers, the
//   least recently used closed first. A base closed is opened again from its
//   own base (or the root) when a folder below it needs it, so a walk
//   through any number of links keeps no more than that open.
// Should the system still run out (descriptors the rest of the process
// holds), the held folders and the cache go first; a walk that then still
// can open nothing ends with one error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/collection/WalkLoops.h"

namespace korimba::platform {
class Folder;
}

namespace korimba::walk {

struct DescriptorBudget {
    /// Descriptors a worker has in hand besides the folders it holds.
    static constexpr std::size_t kInHand = 5;
    /// The most folders a worker holds on its way down, and link targets kept open.
    static constexpr std::size_t kMostHeld = 8, kMostBases = 64;

    std::size_t workers = 1;  ///< workers that may run at once
    std::size_t held = 1;     ///< folders each keeps open on its way down
    std::size_t bases = 1;    ///< link targets kept open, for all workers

    /// The walk's share of `limit` (0: none known): half of it, the rest
    /// left to the process; at most `most_workers` workers, at least one.
    static DescriptorBudget for_limit(std::size_t limit, std::size_t most_workers);
    /// Descriptors the walk holds at most, the root's included.
    std::size_t total() const { return 1 + bases + workers * (kInHand + held); }
};

/// A folder a link led to: the base of the paths of every folder below it.
struct LinkBase {
    std::shared_ptr<const LinkBase> up;  ///< the base the link was found below; null: the walk's root
    std::string dir;                     ///< the link's path, a separator appended
    Identity target;                     ///< what the link led to when it was followed
};

/// The open link targets, at most `capacity`, the least recently used
/// closed first; from any thread.
class BaseCache {
public:
    explicit BaseCache(std::size_t capacity) : capacity_(capacity) {}
    /// The open folder of `base`, or null when it is not open.
    std::shared_ptr<const platform::Folder> find(const LinkBase* base);
    void keep(std::shared_ptr<const LinkBase> base, std::shared_ptr<const platform::Folder> folder);
    /// Closes them all (those in use close when let go); false when none was open.
    bool release();

private:
    struct Entry {
        std::shared_ptr<const LinkBase> base;
        std::shared_ptr<const platform::Folder> folder;
        std::uint64_t used = 0;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t clock_ = 0;
    std::size_t capacity_;
};

}  // namespace korimba::walk
