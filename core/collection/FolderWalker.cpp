// The folder walker, in parts with one job each, in this order:
//
//   Paths      the strings a walk builds: a folder's path, a separator
//              appended, and the names joined to it.
//   Items      a folder waiting to be walked (Item), and a link to a folder
//              waiting for the next round (FolderLink).
//   Pace       when the workers beyond the CPUs start: once most folders
//              of a worker take a millisecond (Pace::judge).
//   Pool       the folder queue the workers share (share, refill), the
//              tag jobs any of them takes (add_tag_jobs, take_tag_job),
//              and their threads (start, join).
//   Walk       one walk's state, in groups:
//     Worker     each worker's own: its stack, listing buffer, held folders,
//                loop check (ChainSet, WalkLoops.h) and what it found;
//     budget     every descriptor the walk holds, counted in one place
//                (DescriptorBudget and BaseCache, WalkBudget.h);
//     pool       the Pool above;
//     link rounds  the folders walked through links, claimed once each;
//   and its functions, by job:
//     the loop check  is_cycle: the root's holders and the worker's chain.
//     links      claim / in_real_tree / linked / next_round: the rounds
//                after the real tree.
//     opening    open / base_of / lister / relieve: a folder by name below
//                its held parent, else by its path below its base (the
//                root, or a link's target), through no link; out of
//                descriptors, relieve() lets go of what is held for speed.
//     entering   enter(): open, check the identity, the loop check, list.
//     listing    list() and take_entry(), the one place where an entry's
//                name and type decide whether it is found, entered later
//                or followed as a link (trash and "._" names left out
//                first, LeftOutNames.h); flush() hands the files found to
//                the worker's outbox (FolderWalker::Outbox), or to the tag
//                jobs, which read_tag_job() reads.
//     the pool   drain (and the pace), run, start_later / start_helpers.
//     the root   find_holders: the root and the folders above it.
//   FolderWalker  the public face: walk, take_found, take_errors, progress.

#include "core/collection/FolderWalker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/collection/LeftOutNames.h"
#include "core/collection/MediaTypes.h"
#include "core/collection/WalkBudget.h"
#include "core/collection/WalkLoops.h"
#include "core/text/PathParts.h"
#include "platform/AsciiCase.h"
#include "platform/Directory.h"
#include "platform/NativePath.h"

namespace korimba {
namespace {

using walk::ChainSet;
using walk::DescriptorBudget;
using walk::Identity;
using walk::IdentityHash;
using walk::LineageRef;
using walk::LinkBase;

constexpr char kSeparator = platform::kNativeSeparator;

// Whether each folder's identity is checked against its listing, and cycles
// looked for. The Windows walk tells links by their reparse points alone.
#ifdef _WIN32
constexpr bool kChecksIdentity = false;
#else
constexpr bool kChecksIdentity = true;
#endif

bool out_of_descriptors(int error) { return error == EMFILE || error == ENFILE; }

// ---- Paths ----

// Where the last name of `dir` (a separator appended) starts.
std::size_t name_start(const std::string& dir) { return dir.rfind(kSeparator, dir.size() - 2) + 1; }

std::string_view without_slash(const std::string& dir) {
    return dir.size() > 1 ? std::string_view(dir).substr(0, dir.size() - 1) : std::string_view(dir);
}

std::string joined(const std::string& dir, std::string_view name, bool as_folder) {
    std::string path;
    path.reserve(dir.size() + name.size() + (as_folder ? 1 : 0));
    path.append(dir).append(name);
    if (as_folder) path += kSeparator;
    return path;
}

// ---- Items ----

// A folder waiting to be walked. `dir` is its path with a separator
// appended, so that appending a name gives a path below it.
struct Item {
    std::string dir;
    std::uint64_t parent = 0;  // the listing it came from, while its worker may hold it open; 0: none
    Identity id{};             // as listed, the entry itself: what opening it must find
    LineageRef above;          // the folder it was listed in, and those above
    std::shared_ptr<const LinkBase> base;  // what its path is opened below; null: the root
    bool claimed = false;      // a link's target, already marked as walked
    bool link = false;         // the link itself, to be followed: the first folder of its walk
    bool by_listing = false;   // `id` is the listing's inode on the lister's device: stat decides if they differ
};

struct FolderLink {
    std::string dir;  // the link's path, a separator appended
    Identity target;
    std::shared_ptr<const LinkBase> base;  // of the listing it was found in
};

// ---- Pace ----

// Workers of a default walk that start at once, however few CPUs; the rest,
// up to the floor, start only once the storage proves slow: most of its
// folders take a millisecond or more to open and list. On a warm local tree
// a folder takes tens of microseconds, and more workers than CPUs would only
// take turns sharing out work.
constexpr unsigned kFirstWorkers = 4;
constexpr auto kSlowFolder = std::chrono::milliseconds(1);
constexpr std::size_t kFoldersToJudge = 8;

// One worker's judge of the storage, over its last few folders, so that a
// slow share behind a folder link, met late, counts too.
struct Pace {
    std::size_t timed = 0, slow = 0;
    // True when the window just closed found most folders slow.
    bool judge(std::chrono::nanoseconds took) {
        if (took >= kSlowFolder) ++slow;
        if (++timed < kFoldersToJudge) return false;
        const bool slow_storage = 2 * slow > timed;
        timed = slow = 0;
        return slow_storage;
    }
};

// ---- Pool ----

// Files found whose tags are still to be read, a few to a job: any worker
// free takes one, so a folder's files are read on as many workers at once as
// are free, and a walk of few large folders keeps every CPU busy.
struct Untagged {
    std::string path;
    std::int64_t ticks;
};
using TagJob = std::vector<Untagged>;
constexpr std::size_t kFilesPerTagJob = 4;

// The folders the workers share, and the workers' threads. A busy worker
// hands work out (share) while others wait for it (refill); when all wait,
// the round is over and the next one's folders, if any, come in.
class Pool {
public:
    // Workers from `first_later` on start when the storage proves slow.
    unsigned first_later = 0;
    std::atomic<bool> later_started{true};
    bool helpers_started = false;  // by the first worker alone

    // Whether a worker waits for work.
    bool hungry() const { return hungry_.load(std::memory_order_relaxed) > 0; }

    // Hands the older half of `stack`, the folders nearest the top and so
    // likely the largest, to the waiting workers.
    void share(std::vector<Item>& stack) {
        const std::size_t give = stack.size() / 2;
        unsigned woken = 0;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < give; ++i) {
                shared_.push_back(std::move(stack[i]));
                shared_.back().parent = 0;  // its parent stays open here, if at all
            }
            woken = waiting_;
        }
        stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(give));
        if (give >= woken)
            wake_.notify_all();
        else
            for (std::size_t i = 0; i < give; ++i) wake_.notify_one();
    }

    // Adds the files of `found` to the tag jobs, and wakes the workers waiting.
    void add_tag_jobs(std::vector<Untagged>& found) {
        bool someone_waits = false;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t at = 0; at < found.size(); at += kFilesPerTagJob) {
                const auto from = found.begin() + static_cast<std::ptrdiff_t>(at);
                const auto to = found.begin() + static_cast<std::ptrdiff_t>(std::min(found.size(), at + kFilesPerTagJob));
                tag_jobs_.emplace_back(std::make_move_iterator(from), std::make_move_iterator(to));
            }
            tag_jobs_waiting_.store(true, std::memory_order_relaxed);
            someone_waits = waiting_ > 0;
        }
        found.clear();
        if (someone_waits) wake_.notify_all();
    }

    bool has_tag_jobs() const { return tag_jobs_waiting_.load(std::memory_order_relaxed); }

    // Takes a tag job, if there is one, without waiting.
    bool take_tag_job(TagJob& job) {
        if (!tag_jobs_waiting_.load(std::memory_order_relaxed)) return false;
        const std::lock_guard lock(mutex_);
        return pop_tag_job(job);
    }

    // Takes the next shared folder onto `stack`, or else the next tag job
    // into `job`, waiting for either; false when the walk is over. The last
    // to wait calls `next_round`, all others waiting, for the folders of the
    // next round (none: the walk is over).
    template <class NextRound>
    bool refill(std::vector<Item>& stack, TagJob& job, NextRound&& next_round) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!shared_.empty()) {
                stack.push_back(std::move(shared_.front()));
                shared_.pop_front();
                return true;
            }
            if (pop_tag_job(job)) return true;
            if (done_) return false;
            ++waiting_;
            if (waiting_ == running_) {
                // Nobody has work left: this round is over.
                auto items = next_round();
                --waiting_;
                if (items.empty()) {
                    done_ = true;
                    wake_.notify_all();
                    return false;
                }
                std::move(items.begin(), items.end(), std::back_inserter(shared_));
                wake_.notify_all();
                continue;
            }
            hungry_.store(waiting_, std::memory_order_relaxed);
            wake_.wait(lock);
            --waiting_;
            hungry_.store(waiting_, std::memory_order_relaxed);
        }
    }

    // Starts `run(i)` on a thread of its own for each i from `from` to `to`.
    template <class Run>
    void start(unsigned from, unsigned to, Run&& run) {
        const std::lock_guard hold(threads_mutex_);
        for (unsigned i = from; i < to; ++i) {
            {
                const std::lock_guard lock(mutex_);
                ++running_;
            }
            try {
                threads_.emplace_back([run, i] { run(i); });
            } catch (const std::system_error&) {
                // No more threads to be had: walk on with those there are.
                const std::lock_guard lock(mutex_);
                --running_;
                break;
            }
        }
    }

    // Waits for the threads started; returns how many workers ran, the
    // first (the caller's own) included.
    unsigned join() {
        for (auto& thread : threads_) thread.join();
        return running_;
    }

private:
    bool pop_tag_job(TagJob& job) {
        if (tag_jobs_.empty()) return false;
        job = std::move(tag_jobs_.front());
        tag_jobs_.pop_front();
        if (tag_jobs_.empty()) tag_jobs_waiting_.store(false, std::memory_order_relaxed);
        return true;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> shared_;
    std::deque<TagJob> tag_jobs_;
    std::atomic<bool> tag_jobs_waiting_{false};
    unsigned running_ = 1;
    unsigned waiting_ = 0;
    bool done_ = false;
    std::atomic<unsigned> hungry_{0};
    std::mutex threads_mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace

struct FolderWalker::Walk {
    struct Worker {
        unsigned index = 0;
        platform::FolderListing listing;
        std::vector<Item> stack;
        std::vector<std::string> batch;  // found in the folder being listed
        std::vector<std::int64_t> times;  // the batch's times, where they are kept
        std::vector<FileTags> tags;       // the batch's tags, where they are read
        std::vector<Untagged> untagged;   // found in the folder being listed, where tags are read
        TagJob job;                       // the tag job being read
        std::array<std::size_t, kCommonOtherMediaEndings.size()> passed{};  // since the last flush
        std::vector<FolderLink> links;   // links to folders, for the next round
        std::vector<FolderError> errors;
        std::string name;  // a name or path to open, without the trailing separator
        // Folders met on the way up from links' targets: in the real tree or not.
        std::unordered_map<Identity, bool, IdentityHash> placed;
        // The last folders listed on the way down, open, oldest first, by
        // the serial their listing got: their sub-folders open by name.
        std::vector<std::pair<std::uint64_t, std::shared_ptr<const platform::Folder>>> held;
        std::uint64_t serial = 0;
        std::shared_ptr<const platform::Folder> base;  // the link target in use, while one is
        ChainSet chain;  // the identities of the folders that hold the one being entered
        Pace pace;
    };

    FolderWalker& owner;
    std::string root_dir;
    platform::Folder root;
    std::vector<Identity> holders;  // the root and each folder that holds it
    LineageRef root_lineage;        // none: the root's listing starts the lineage

    std::vector<std::unique_ptr<Worker>> workers;
    bool parallel = false;

    // Every descriptor held, against one budget.
    DescriptorBudget budget;
    walk::BaseCache bases;
    // Out of descriptors with none held for speed: the walk ends, said once.
    std::atomic<bool> abandoned{false};

    Pool pool;

    // The folders walked in link rounds, and the targets claimed for them.
    bool link_round = false;
    std::mutex seen_mutex;
    std::unordered_set<Identity, IdentityHash> seen;

    Walk(FolderWalker& walker, std::string dir, platform::Folder root_folder)
        : owner(walker),
          root_dir(std::move(dir)),
          root(std::move(root_folder)),
          budget(DescriptorBudget::for_limit(platform::open_file_limit(), walker.threads_)),
          bases(budget.bases) {
        const auto count = static_cast<unsigned>(budget.workers);
        parallel = count > 1;
        pool.first_later = count;
        if (walker.starts_lazily_) {
            pool.first_later = std::min(count, std::max(platform::usable_cpu_count(), kFirstWorkers));
            pool.later_started.store(pool.first_later == count, std::memory_order_relaxed);
        }
        workers.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            workers.push_back(std::make_unique<Worker>());
            workers.back()->index = i;
        }
    }

    bool stopped() const { return owner.stopped() || abandoned.load(std::memory_order_relaxed); }

    // ---- the loop check ----

    // Whether `id` is a folder that holds the item: entering it would walk
    // the same folders again, deeper each time. Every holder is compared,
    // through the worker's set of the chain's identities.
    bool is_cycle(Worker& w, const Item& item, const Identity& id) const {
        return holds_root(id) || (item.above && w.chain.holds(item.above, id));
    }

    bool holds_root(const Identity& id) const { return std::find(holders.begin(), holders.end(), id) != holders.end(); }

    // ---- link rounds ----

    // In link rounds the first claim of a folder wins.
    bool claim(const Identity& id) {
        if (holds_root(id)) return false;
        const std::lock_guard lock(seen_mutex);
        return seen.insert(id).second;
    }

    // Whether the target of the link `name` in `folder` lies in the real
    // tree, and so was walked in the first round: its ".." chain meets the
    // root before anything above it. Asking the target itself keeps the
    // real tree's walk free of any record, or stat, per folder; "..",
    // unlike a listing's d_ino, is also right across mount points and on
    // overlayfs. A chain that cannot be followed up counts as outside.
    bool in_real_tree(Worker& w, const platform::Folder& folder, std::string_view name, const Identity& target) {
        if (const auto known = w.placed.find(target); known != w.placed.end()) return known->second;
        std::vector<Identity> way{target};
        bool inside = false;
        int error = 0;
        auto current = folder.open_below(name.data(), name.size(), error);
        if (!current && out_of_descriptors(error) && relieve(w)) current = folder.open_below(name.data(), name.size(), error);
        while (current) {
            auto up = current->open_parent();
            const auto info = up ? up->stat_self() : std::nullopt;
            if (!info) break;
            const Identity id{info->device, info->inode};
            if (id == holders.front()) {
                inside = true;
                break;
            }
            if (holds_root(id) || id == way.back()) break;  // above the root, or at the top
            if (const auto known = w.placed.find(id); known != w.placed.end()) {
                inside = known->second;
                break;
            }
            way.push_back(id);
            current = std::move(up);
        }
        for (const auto& id : way) w.placed.emplace(id, inside);
        return inside;
    }

    // `info` is the link's target (a broken link never gets here).
    void linked(Worker& w, const platform::Folder& folder, const std::string& dir, std::string_view name,
                const platform::EntryInfo& info, const std::shared_ptr<const LinkBase>& base) {
        if (!info.is_folder) {
            if (is_media(name)) {
                if (owner.added_ && !platform::FolderListing::kGivesWriteTicks) {
                    if (const auto born = folder.stat_entry_born(name.data(), true)) found(w, dir, name, *born);
                } else {
                    found(w, dir, name, info);
                }
            }
            return;
        }
        const Identity target{info.device, info.inode};
        if (!holds_root(target) && !in_real_tree(w, folder, name, target))
            w.links.push_back({joined(dir, name, true), target, base});
    }

    // Between rounds, while no worker runs: the links of the round just
    // over, in path order, each to a folder nobody has walked yet.
    std::vector<Item> next_round() {
        std::vector<Item> items;
        if (stopped()) return items;
        std::vector<FolderLink> links;
        for (auto& w : workers) {
            std::move(w->links.begin(), w->links.end(), std::back_inserter(links));
            w->links.clear();
            w->chain.clear();
        }
        if (links.empty()) return items;
        link_round = true;
        std::sort(links.begin(), links.end(), [](const FolderLink& a, const FolderLink& b) {
            return without_slash(a.dir) < without_slash(b.dir);
        });
        for (auto& link : links) {
            if (!claim(link.target)) continue;
            Item item{std::move(link.dir), 0, link.target, {}, std::move(link.base)};
            item.claimed = true;
            item.link = true;
            items.push_back(std::move(item));
        }
        return items;
    }

    // ---- opening ----

    // Out of descriptors: those held for speed go first, the worker's own
    // and the link targets kept open. False when there were none.
    bool relieve(Worker& w) {
        const bool had = !w.held.empty();
        w.held.clear();
        return bases.release() || had;
    }

    // The folder `item` came from, when its worker still holds it open.
    static const platform::Folder* held_parent(Worker& w, const Item& item) {
        if (item.parent == 0) return nullptr;
        // Serials grow down the way, so what lies past the parent is done with.
        while (!w.held.empty() && w.held.back().first > item.parent) w.held.pop_back();
        return !w.held.empty() && w.held.back().first == item.parent ? w.held.back().second.get() : nullptr;
    }

    std::size_t base_length(const Item& item) const { return item.base ? item.base->dir.size() : root_dir.size(); }

    // Opens the link `dir` (a separator appended) as a folder: the link is
    // followed, nothing on the way to it below `from` (the folder its path
    // after `from_length` is below) is.
    std::optional<platform::Folder> open_link(Worker& w, const platform::Folder& from, std::size_t from_length,
                                              const std::string& dir, int& error) {
        const std::size_t name_at = name_start(dir);
        std::optional<platform::Folder> lister;
        if (name_at > from_length) {
            w.name.assign(dir, from_length, name_at - 1 - from_length);
            lister = from.open_inside(w.name.c_str(), w.name.size(), error);
            if (!lister) return std::nullopt;
        }
        w.name.assign(dir, name_at, dir.size() - 1 - name_at);
        return (lister ? *lister : from).open_below(w.name.c_str(), w.name.size(), error);
    }

    // The folder the item's path is opened below: the root, or the folder
    // its link led to, from the cache or opened again from the bases above
    // it. Null when that cannot be (`error`); ENOENT when the link leads
    // elsewhere now.
    const platform::Folder* base_of(Worker& w, const Item& item, int& error) {
        if (!item.base) return &root;
        if ((w.base = bases.find(item.base.get()))) return w.base.get();
        // The bases from the item's up to the nearest one open, or the root.
        std::vector<std::shared_ptr<const LinkBase>> way{item.base};
        std::shared_ptr<const platform::Folder> from;
        while (way.back()->up && !(from = bases.find(way.back()->up.get()))) way.push_back(way.back()->up);
        for (auto at = way.rbegin(); at != way.rend(); ++at) {
            const LinkBase& base = **at;
            const std::size_t from_length = base.up ? base.up->dir.size() : root_dir.size();
            auto opened = open_link(w, from ? *from : root, from_length, base.dir, error);
            if (opened && kChecksIdentity) {
                const auto info = opened->stat_self();
                if (!info || !(Identity{info->device, info->inode} == base.target)) {
                    error = ENOENT;  // the link was turned elsewhere since it was followed
                    opened.reset();
                }
            }
            if (!opened) return nullptr;
            from = std::make_shared<const platform::Folder>(std::move(*opened));
            bases.keep(*at, from);
        }
        w.base = std::move(from);
        return w.base.get();
    }

    // The folder that lists the item, opened through no link; nothing when
    // it cannot be (`error`). `storage` keeps one that had to be opened.
    const platform::Folder* lister(Worker& w, const Item& item, std::optional<platform::Folder>& storage, int& error) {
        if (const platform::Folder* parent = held_parent(w, item)) return parent;
        const platform::Folder* base = base_of(w, item, error);
        if (base == nullptr) return nullptr;
        const std::size_t from = base_length(item);
        const std::size_t name_at = name_start(item.dir);
        if (name_at <= from) return base;
        w.name.assign(item.dir, from, name_at - 1 - from);
        storage = base->open_inside(w.name.c_str(), w.name.size(), error);
        return storage ? &*storage : nullptr;
    }

    std::optional<platform::Folder> open_once(Worker& w, const Item& item, int& error) {
        if (item.link) {
            // The link is followed; nothing on the way to it is.
            if (const platform::Folder* parent = held_parent(w, item)) {
                const std::size_t name_at = name_start(item.dir);
                w.name.assign(item.dir, name_at, item.dir.size() - 1 - name_at);
                return parent->open_below(w.name.c_str(), w.name.size(), error);
            }
            const platform::Folder* base = base_of(w, item, error);
            if (base == nullptr) return std::nullopt;
            return open_link(w, *base, base_length(item), item.dir, error);
        }
        if (const platform::Folder* parent = held_parent(w, item)) {
            const std::size_t name_at = name_start(item.dir);
            w.name.assign(item.dir, name_at, item.dir.size() - 1 - name_at);
            auto folder = parent->open_inside(w.name.c_str(), w.name.size(), error);
            if (folder || !out_of_descriptors(error)) return folder;
        }
        const platform::Folder* base = base_of(w, item, error);
        if (base == nullptr) return std::nullopt;
        const std::size_t from = base_length(item);
        w.name.assign(item.dir, from, item.dir.size() - 1 - from);
        return base->open_inside(w.name.c_str(), w.name.size(), error);
    }

    std::optional<platform::Folder> open(Worker& w, const Item& item, int& error) {
        auto folder = open_once(w, item, error);
        if (!folder && out_of_descriptors(error)) {
            w.base.reset();
            if (relieve(w)) folder = open_once(w, item, error);
        }
        return folder;
    }

    // Whether the item's entry is, by stat, the folder `self`: where the
    // listing's inode is not stat's (a mount point, overlayfs).
    bool still_listed(Worker& w, const Item& item, const Identity& self) {
        std::optional<platform::Folder> storage;
        int error = 0;
        const platform::Folder* parent = lister(w, item, storage, error);
        if (parent == nullptr) return false;
        const std::size_t name_at = name_start(item.dir);
        const std::string name = item.dir.substr(name_at, item.dir.size() - 1 - name_at);
        const auto itself = parent->stat_entry_itself(name.c_str());
        return itself && itself->is_folder && Identity{itself->device, itself->inode} == self;
    }

    // A folder that became a link after it was listed is that link now,
    // found or followed by the rules for links.
    void relink(Worker& w, const Item& item) {
        std::optional<platform::Folder> storage;
        int error = 0;
        const platform::Folder* parent = lister(w, item, storage, error);
        if (parent == nullptr) return;
        const std::size_t name_at = name_start(item.dir);
        const std::string name = item.dir.substr(name_at, item.dir.size() - 1 - name_at);
        if (const auto info = parent->stat_entry(name.c_str())) {
            linked(w, *parent, item.dir.substr(0, name_at), name, *info, item.base);
            flush(w);
        }
    }

    // ---- entering ----

    void enter(Worker& w, const Item& item) {
        enter_folder(w, item);
        w.base.reset();
    }

    void enter_folder(Worker& w, const Item& item) {
        int error = 0;
        auto opened = open(w, item, error);
        if (!opened) {
            if (kChecksIdentity && error == ELOOP && !item.link) {
                relink(w, item);
            } else if (out_of_descriptors(error)) {
                // None held, and still none to be had: no folder can be walked now.
                if (!abandoned.exchange(true)) w.errors.push_back({std::string(without_slash(item.dir)), error});
            } else if (error != ENOENT && error != ENOTDIR) {
                // Gone, or no folder any more, since it was listed: nothing to read.
                w.errors.push_back({std::string(without_slash(item.dir)), error});
            }
            return;
        }
        Identity self{};
        if (kChecksIdentity || link_round) {
            const auto info = opened->stat_self();
            if (!info) return;
            self = {info->device, info->inode};
        }
        // Another folder took the name after the listing: it was not listed there.
        if (kChecksIdentity && !(self == item.id) && !(item.by_listing && still_listed(w, item, self))) return;
        if (link_round) {
            // The real tree holds each folder once. Below a followed link, a
            // folder may have been walked through an earlier link, or be a
            // target claimed in this round.
            if (!item.claimed && !claim(self)) return;
        } else if (kChecksIdentity && is_cycle(w, item, self)) {
            w.errors.push_back({std::string(without_slash(item.dir)), ELOOP, true});
            return;
        }
        auto folder = std::make_shared<const platform::Folder>(std::move(*opened));
        std::shared_ptr<const LinkBase> base = item.base;
        if (item.link) {
            // Everything below the link opens below the folder it led to.
            base = std::make_shared<const LinkBase>(LinkBase{item.base, item.dir, self});
            bases.keep(base, folder);
        }
        w.base.reset();
        const std::size_t pending = w.stack.size();
        const std::uint64_t serial = list(w, *folder, item.dir, Listed{self, &item.above, base});
        if (w.stack.size() > pending) {
            if (w.held.size() >= budget.held) w.held.erase(w.held.begin());
            w.held.emplace_back(serial, std::move(folder));
        }
    }

    // ---- listing ----

    // What a listing hands down to the folders it lists.
    struct Listed {
        Identity self;            // the folder listed
        const LineageRef* above;  // the folders that hold it
        std::shared_ptr<const LinkBase> base;
    };

    void found(Worker& w, const std::string& dir, std::string_view name, const platform::EntryInfo& info) {
        if (info.is_file) found_at(w, dir, name, owner.added_ ? info.added_ticks : info.write_ticks);
    }

    void found_at(Worker& w, const std::string& dir, std::string_view name, std::int64_t ticks) {
        if (ticks < owner.threshold_) return;
        if (owner.read_tags_) {
            // Read later, as tag jobs (see read_tag_job).
            w.untagged.push_back({joined(dir, name, false), ticks});
            return;
        }
        w.batch.push_back(joined(dir, name, false));
        if (owner.keeps_times_) w.times.push_back(ticks);
    }

    // Reads the tags of a job's files, on whichever worker took it, and hands
    // the files out with them.
    void read_tag_job(Worker& w) {
        for (Untagged& file : w.job) {
            if (stopped()) break;
            w.tags.push_back(owner.read_tags_(file.path));
            if (owner.keeps_times_) w.times.push_back(file.ticks);
            w.batch.push_back(std::move(file.path));
        }
        w.job.clear();
        flush(w);
    }

    void push_folder(Worker& w, const std::string& dir, std::string_view name, std::uint64_t serial, const Identity& id,
                     const Listed& listed, LineageRef& lineage) {
        if (kChecksIdentity && !lineage) lineage = LineageRef(listed.self, *listed.above);
        Item item{joined(dir, name, true), serial, id, lineage, listed.base};
        w.stack.push_back(std::move(item));
    }

    // Lists `folder`: files found go out, sub-folders onto the stack. Returns
    // the listing's serial, which the sub-folders name as their parent.
    std::uint64_t list(Worker& w, const platform::Folder& folder, const std::string& dir, const Listed& listed,
                       bool held = true) {
        const std::uint64_t serial = held ? ++w.serial : 0;
        LineageRef lineage;  // made for the first sub-folder
        w.listing.start(folder);
        std::string_view name;
        platform::EntryType type;
        while (!stopped() && w.listing.next(name, type)) take_entry(w, folder, dir, name, type, serial, listed, lineage);
        if (w.listing.error() != 0)
            w.errors.push_back({std::string(without_slash(dir)), w.listing.error(), false, w.listing.system_code()});

        owner.outboxes_[w.index].folders.fetch_add(1, std::memory_order_relaxed);
        flush(w);
        return serial;
    }

    // One entry of a listing: what its name and type make of it. Names from
    // the listing end in a NUL, so stat takes them as they are.
    void take_entry(Worker& w, const platform::Folder& folder, const std::string& dir, std::string_view name,
                    platform::EntryType type, std::uint64_t serial, const Listed& listed, LineageRef& lineage) {
        if (is_left_out_entry_name(name)) return;  // trash, a Mac's "._" companions
        switch (type) {
            case platform::EntryType::Folder:
                // The listing's inode costs no call; opening it checks it.
                push_folder(w, dir, name, serial, {listed.self.device, w.listing.inode()}, listed, lineage);
                w.stack.back().by_listing = true;
                break;
            case platform::EntryType::Unknown:
                if (const auto itself = folder.stat_entry_itself(name.data())) {
                    if (itself->is_link) {
                        if (const auto info = folder.stat_entry(name.data()))
                            linked(w, folder, dir, name, *info, listed.base);
                    } else if (itself->is_folder) {
                        push_folder(w, dir, name, serial, {itself->device, itself->inode}, listed, lineage);
                    } else if (itself->is_file && is_media(name)) {
                        if (owner.added_ && !platform::FolderListing::kGivesWriteTicks) {
                            if (const auto born = folder.stat_entry_born(name.data(), false)) found(w, dir, name, *born);
                        } else {
                            found(w, dir, name, *itself);
                        }
                    } else if (itself->is_file) {
                        pass_over(w, name);
                    }
                }
                break;
            case platform::EntryType::File:
                if (is_media(name)) {
                    if constexpr (platform::FolderListing::kGivesWriteTicks) {
                        // The listing tells the times already: no call per file.
                        found_at(w, dir, name, owner.added_ ? w.listing.creation_ticks() : w.listing.write_ticks());
                    } else if (const auto info = owner.added_ ? folder.stat_entry_born(name.data(), true)
                                                              : folder.stat_entry(name.data())) {
                        found(w, dir, name, *info);
                    }
                } else {
                    pass_over(w, name);
                }
                break;
            case platform::EntryType::Link:
                if (const auto info = folder.stat_entry(name.data())) linked(w, folder, dir, name, *info, listed.base);
                break;
            case platform::EntryType::Special:
                break;
        }
    }

    bool is_media(std::string_view name) const { return is_media_name(name) || owner.extra_.matches(name); }

    // A file not taken: counted by its ending where players would play it.
    static void pass_over(Worker& w, std::string_view name) {
        const int ending = common_other_media_ending(name);
        if (ending >= 0) ++w.passed[static_cast<std::size_t>(ending)];
    }

    // Hands the files found to the worker's outbox, or to the tag jobs where
    // their tags are still to be read.
    void flush(Worker& w) {
        if (!w.untagged.empty()) pool.add_tag_jobs(w.untagged);
        Outbox& out = owner.outboxes_[w.index];
        for (std::size_t i = 0; i < w.passed.size(); ++i) {
            if (w.passed[i] == 0) continue;
            out.passed[i].fetch_add(w.passed[i], std::memory_order_relaxed);
            w.passed[i] = 0;
        }
        if (!w.batch.empty()) {
            {
                const std::lock_guard lock(out.mutex);
                out.found.insert(out.found.end(), std::make_move_iterator(w.batch.begin()),
                                 std::make_move_iterator(w.batch.end()));
                out.times.insert(out.times.end(), w.times.begin(), w.times.end());
                out.tags.insert(out.tags.end(), std::make_move_iterator(w.tags.begin()),
                                std::make_move_iterator(w.tags.end()));
            }
            w.times.clear();
            w.tags.clear();
            out.files.fetch_add(w.batch.size(), std::memory_order_relaxed);
            w.batch.clear();
        }
    }

    // ---- the pool ----

    // Walks the worker's folders; tag jobs waiting go first, which keeps the
    // files found but not yet read to a few folders' worth.
    void drain(Worker& w) {
        for (;;) {
            if (stopped()) {
                w.stack.clear();
                break;
            }
            if (owner.read_tags_ && pool.take_tag_job(w.job)) {
                // Helpers start also for the files of one folder.
                if (parallel && !pool.helpers_started && w.index == 0 && pool.has_tag_jobs()) start_helpers();
                read_tag_job(w);
                continue;
            }
            if (w.stack.empty()) break;
            // Helpers start once there is more than one folder to walk.
            if (parallel && w.stack.size() > 1) {
                if (!pool.helpers_started && w.index == 0) start_helpers();
                if (pool.hungry()) pool.share(w.stack);
            }
            const Item item = std::move(w.stack.back());
            w.stack.pop_back();
            if (pool.later_started.load(std::memory_order_relaxed)) {
                enter(w, item);
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            enter(w, item);
            const auto took = owner.folder_time_ ? owner.folder_time_(item.dir) : std::chrono::steady_clock::now() - start;
            if (w.pace.judge(took)) start_later();
        }
    }

    // The workers kept back, once: the storage makes each wait.
    void start_later() {
        if (pool.later_started.exchange(true)) return;
        start_workers(pool.first_later, static_cast<unsigned>(workers.size()));
    }

    void start_helpers() {
        pool.helpers_started = true;
        start_workers(1, pool.first_later);
    }

    void start_workers(unsigned from, unsigned to) {
        pool.start(from, to, [this](unsigned i) { run(*workers[i]); });
    }

    void run(Worker& w) {
        for (;;) {
            drain(w);
            w.held.clear();
            if (parallel) {
                if (!pool.refill(w.stack, w.job, [this] { return next_round(); })) break;
                if (!w.job.empty()) read_tag_job(w);
            } else {
                w.stack = next_round();
                if (w.stack.empty()) break;
            }
        }
        w.chain.clear();
    }

    // ---- the root ----

    // False, with errno in `error`, when the root cannot tell its identity.
    bool find_holders(int& error) {
        const auto self = root.stat_self();
        if (!self) {
            error = errno;
            return false;
        }
        holders.push_back({self->device, self->inode});
        // The folders that physically hold the root, up to the top, whose ".." is itself...
        auto current = root.open_parent();
        while (current) {
            const auto info = current->stat_self();
            if (!info) break;
            const Identity id{info->device, info->inode};
            if (holds_root(id)) break;
            holders.push_back(id);
            current = current->open_parent();
        }
        // ...and those its path names, which differ where the path passes a
        // link: its root ("/", "C:\"), then each folder down to the root's parent.
        const auto add_named = [&](const std::string& prefix) {
            if (const auto info = platform::Folder::stat_path(prefix)) {
                const Identity id{info->device, info->inode};
                if (!holds_root(id)) holders.push_back(id);
            }
        };
        const std::size_t top = root_length(root_dir);
        if (top > 0 && top < root_dir.size()) add_named(root_dir.substr(0, top));
        for (std::size_t at = root_dir.find(kSeparator, top); at != std::string::npos && at + 1 < root_dir.size();
             at = root_dir.find(kSeparator, at + 1))
            add_named(root_dir.substr(0, at));
        return true;
    }

    void finish() {
        owner.workers_started_ = pool.join();
        for (auto& w : workers)
            std::move(w->errors.begin(), w->errors.end(), std::back_inserter(owner.errors_));
    }
};

// ---- FolderWalker ----

FolderWalker::FolderWalker(Settings settings)
    : threshold_(settings.threshold),
      added_(settings.time == FileTime::Added),
      keeps_times_(settings.keep_times),
      extra_(std::move(settings.extra)),
      read_tags_(std::move(settings.read_tags)),
      threads_(settings.threads != 0 ? settings.threads : std::max(platform::usable_cpu_count(), kWalkThreadFloor)),
      starts_lazily_(settings.threads == 0),
      outboxes_(std::make_unique<Outbox[]>(threads_)) {}

FolderWalker::~FolderWalker() = default;

bool FolderWalker::walk(const std::string& root) {
    root_error_ = 0;
    workers_started_ = 0;
    int error = 0;
    auto folder = platform::Folder::open(root, error);
    if (!folder) {
        root_error_ = error;
        return false;
    }
    if (stopped()) return true;
    Walk walk(*this, with_trailing_separator(root), std::move(*folder));
    if (!walk.find_holders(root_error_)) return false;
    workers_started_ = 1;
    Walk::Worker& first = *walk.workers[0];
    // The root's sub-folders open by name below the root itself.
    walk.list(first, walk.root, walk.root_dir, Walk::Listed{walk.holders.front(), &walk.root_lineage, {}}, false);
    walk.run(first);
    walk.finish();
    return true;
}

void FolderWalker::take_found(std::vector<std::string>& into) { take_found(into, nullptr); }

void FolderWalker::take_found(std::vector<std::string>& into, std::vector<std::int64_t>* times,
                              std::vector<FileTags>* tags) {
    for (unsigned i = 0; i < threads_; ++i) {
        Outbox& out = outboxes_[i];
        const std::lock_guard lock(out.mutex);
        if (times != nullptr) {
            times->insert(times->end(), out.times.begin(), out.times.end());
            std::vector<std::int64_t>().swap(out.times);
        }
        if (tags != nullptr) {
            tags->insert(tags->end(), std::make_move_iterator(out.tags.begin()), std::make_move_iterator(out.tags.end()));
            std::vector<FileTags>().swap(out.tags);
        }
        if (out.found.empty()) continue;
        if (into.empty()) {
            into = std::exchange(out.found, {});
        } else {
            into.insert(into.end(), std::make_move_iterator(out.found.begin()), std::make_move_iterator(out.found.end()));
            std::vector<std::string>().swap(out.found);
        }
    }
}

std::vector<FolderError> FolderWalker::take_errors() {
    std::vector<FolderError> errors;
    errors.swap(errors_);
    std::sort(errors.begin(), errors.end(), [](const FolderError& a, const FolderError& b) { return a.path < b.path; });
    return errors;
}

std::array<std::size_t, kCommonOtherMediaEndings.size()> FolderWalker::passed_over() const {
    std::array<std::size_t, kCommonOtherMediaEndings.size()> counts{};
    for (unsigned i = 0; i < threads_; ++i)
        for (std::size_t k = 0; k < counts.size(); ++k) counts[k] += outboxes_[i].passed[k].load(std::memory_order_relaxed);
    return counts;
}

WalkProgress FolderWalker::progress() const {
    WalkProgress progress;
    for (unsigned i = 0; i < threads_; ++i) {
        progress.folders += outboxes_[i].folders.load(std::memory_order_relaxed);
        progress.files += outboxes_[i].files.load(std::memory_order_relaxed);
    }
    return progress;
}

}  // namespace korimba
