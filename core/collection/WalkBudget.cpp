/*
 * Splits an open-file limit into workers, folders held per worker and cached link targets, and
 * keeps that cache of open folders. Callers look a base up with find and hand over a newly opened
 * folder through keep; one mutex guards the entries and the use clock.
 */
#include "core/collection/WalkBudget.h"

#include <algorithm>
#include <utility>

#include "platform/Directory.h"

namespace korimba::walk {

DescriptorBudget DescriptorBudget::for_limit(std::size_t limit, std::size_t most_workers) {
    DescriptorBudget budget;
    most_workers = std::max<std::size_t>(most_workers, 1);
    if (limit == 0) {
        budget.workers = most_workers;
        budget.held = kMostHeld;
        budget.bases = kMostBases;
        return budget;
    }
    // For limit 64 and 8 workers at most: share 31, bases 3, rest 28, workers 28 / 6 = 4, held 7 -
    // 5 = 2, so total() is 32. Below a limit of 16 the minimum of one each takes total() past
    // half.
    const std::size_t share = limit / 2 > 1 ? limit / 2 - 1 : 0;  // the root's own aside
    budget.bases = std::clamp<std::size_t>(share / 8, 1, kMostBases);
    const std::size_t rest = share > budget.bases ? share - budget.bases : 0;
    // Each worker holds at least one folder: none has to open all of its
    // folders from the root or a link's target.
    budget.workers = std::clamp<std::size_t>(rest / (kInHand + 1), 1, most_workers);
    const std::size_t each = rest / budget.workers;
    budget.held = std::clamp<std::size_t>(each > kInHand ? each - kInHand : 1, 1, kMostHeld);
    return budget;
}

std::shared_ptr<const platform::Folder> BaseCache::find(const LinkBase* base) {
    const std::lock_guard lock(mutex_);
    // Comparing addresses is enough: each entry owns its base, so no other base can reuse that
    // address.
    for (auto& entry : entries_)
        if (entry.base.get() == base) {
            entry.used = ++clock_;
            return entry.folder;
        }
    return nullptr;
}

void BaseCache::keep(std::shared_ptr<const LinkBase> base, std::shared_ptr<const platform::Folder> folder) {
    std::shared_ptr<const platform::Folder> closing;  // closed outside the lock
    const std::lock_guard lock(mutex_);
    for (auto& entry : entries_)
        if (entry.base == base) {
            // The folder already cached stays; only its age is renewed.
            entry.used = ++clock_;
            return;
        }
    if (entries_.size() >= capacity_) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
        // Moved out first, since the assignment below would otherwise drop this reference under
        // the lock.
        closing = std::move(oldest->folder);
        *oldest = Entry{std::move(base), std::move(folder), ++clock_};
        return;
    }
    entries_.push_back(Entry{std::move(base), std::move(folder), ++clock_});
}

bool BaseCache::release() {
    std::vector<Entry> closing;
    {
        const std::lock_guard lock(mutex_);
        // The swap leaves an empty cache that can be filled again, and the folders are let go
        // after the lock ends.
        closing.swap(entries_);
    }
    return !closing.empty();
}

}  // namespace korimba::walk
