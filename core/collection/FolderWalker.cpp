#include "core/collection/FolderWalker.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/collection/MediaTypes.h"
#include "core/text/PathParts.h"
#include "platform/AsciiCase.h"
#include "platform/Directory.h"
#include "platform/NativePath.h"

namespace korimba {
namespace {

struct Identity {
    std::uint64_t device, inode;
    friend bool operator==(const Identity&, const Identity&) = default;
};

struct IdentityHash {
    std::size_t operator()(const Identity& id) const { return id.inode * 0x9E3779B97F4A7C15ull ^ id.device; }
};

constexpr char kSeparator = platform::kNativeSeparator;

// A folder waiting to be walked. `dir` is its path with a separator
// appended, so that appending a name gives a path below it.
struct Item {
    std::string dir;
    std::uint64_t parent = 0;  // the listing it came from, while its worker may hold it open; 0: none
    bool claimed = false;      // a link's target, already marked as walked
};

// Descriptors a worker may keep open for the folders it is walking down.
constexpr std::size_t kMostHeldOpen = 8;

struct FolderLink {
    std::string dir;  // the link's path, a separator appended
    Identity target;
};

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

}  // namespace

struct FolderWalker::Walk {
    struct Worker {
        unsigned index = 0;
        platform::FolderListing listing;
        std::vector<Item> stack;
        std::vector<std::string> batch;  // found in the folder being listed
        std::vector<FolderLink> links;   // links to folders, for the next round
        std::vector<FolderError> errors;
        // Folders met on the way up from links' targets: in the real tree or not.
        std::unordered_map<Identity, bool, IdentityHash> placed;
        // The last folders listed on the way down, open, oldest first, by
        // the serial their listing got: their sub-folders open by name.
        std::vector<std::pair<std::uint64_t, platform::Folder>> held;
        std::uint64_t serial = 0;
    };

    FolderWalker& owner;
    std::string root_dir;
    platform::Folder root;
    std::vector<Identity> holders;  // the root and each folder that holds it

    std::vector<std::unique_ptr<Worker>> workers;
    const bool parallel;
    std::size_t hold_at_most = kMostHeldOpen;

    // The folders walked in link rounds, and the targets claimed for them.
    bool link_round = false;
    std::mutex seen_mutex;
    std::unordered_set<Identity, IdentityHash> seen;

    // The pool: work a busy worker shares while others wait for it.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> shared;
    unsigned running = 1;
    unsigned waiting = 0;
    bool done = false;
    std::atomic<unsigned> hungry{0};
    bool helpers_started = false;
    std::vector<std::thread> helpers;

    Walk(FolderWalker& walker, std::string dir, platform::Folder root_folder)
        : owner(walker), root_dir(std::move(dir)), root(std::move(root_folder)), parallel(walker.threads_ > 1) {
        workers.reserve(walker.threads_);
        for (unsigned i = 0; i < walker.threads_; ++i) {
            workers.push_back(std::make_unique<Worker>());
            workers.back()->index = i;
        }
        // All workers together hold at most a quarter of the descriptors
        // the process may open, besides the two or three each has in hand.
        if (const std::size_t limit = platform::open_file_limit(); limit != 0) {
            const std::size_t each = limit / 4 / walker.threads_;
            hold_at_most = std::min(kMostHeldOpen, each > 3 ? each - 3 : 0);
        }
    }

    bool stopped() const { return owner.stopped(); }

    bool holds_root(const Identity& id) const { return std::find(holders.begin(), holders.end(), id) != holders.end(); }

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

    // The folder `item` came from, when its worker still holds it open.
    static const platform::Folder* held_parent(Worker& w, const Item& item) {
        if (item.parent == 0) return nullptr;
        // Serials grow down the way, so what lies past the parent is done with.
        while (!w.held.empty() && w.held.back().first > item.parent) w.held.pop_back();
        return !w.held.empty() && w.held.back().first == item.parent ? &w.held.back().second : nullptr;
    }

    std::optional<platform::Folder> open(Worker& w, const Item& item, int& error) {
        const std::size_t base = root_dir.size();
        if (const platform::Folder* parent = held_parent(w, item)) {
            const std::size_t name_at = item.dir.rfind(kSeparator, item.dir.size() - 2) + 1;
            auto folder = parent->open_below(item.dir.c_str() + name_at, item.dir.size() - name_at, error);
            if (folder || (error != EMFILE && error != ENFILE)) return folder;
        }
        auto folder = root.open_below(item.dir.c_str() + base, item.dir.size() - base, error);
        if (!folder && (error == EMFILE || error == ENFILE) && !w.held.empty()) {
            // Out of descriptors: those held for speed go first.
            w.held.clear();
            folder = root.open_below(item.dir.c_str() + base, item.dir.size() - base, error);
        }
        return folder;
    }

    void enter(Worker& w, const Item& item) {
        int error = 0;
        auto folder = open(w, item, error);
        if (!folder) {
            // Gone, or no folder any more, since it was listed: nothing to read.
            if (error != ENOENT && error != ENOTDIR) w.errors.push_back({std::string(without_slash(item.dir)), error});
            return;
        }
        // The real tree holds each folder once. Below a followed link, a
        // folder may have been walked through an earlier link, or be a
        // target claimed in this round.
        if (link_round && !item.claimed) {
            const auto self = folder->stat_self();
            if (!self || !claim({self->device, self->inode})) return;
        }
        const std::size_t pending = w.stack.size();
        const std::uint64_t serial = list(w, *folder, item.dir);
        if (w.stack.size() > pending && hold_at_most > 0) {
            if (w.held.size() >= hold_at_most) w.held.erase(w.held.begin());
            w.held.emplace_back(serial, std::move(*folder));
        }
    }

    void found(Worker& w, const std::string& dir, std::string_view name, const platform::EntryInfo& info) {
        if (info.is_file && info.write_ticks >= owner.threshold_) w.batch.push_back(joined(dir, name, false));
    }

    // Lists `folder`: files found go out, sub-folders onto the stack. Returns
    // the listing's serial, which the sub-folders name as their parent.
    std::uint64_t list(Worker& w, const platform::Folder& folder, const std::string& dir, bool held = true) {
        const std::uint64_t serial = held ? ++w.serial : 0;
        w.listing.start(folder);
        std::string_view name;
        platform::EntryType type;
        while (!stopped() && w.listing.next(name, type)) {
            // Names from the listing end in a NUL, so stat takes them as they are.
            switch (type) {
                case platform::EntryType::Folder:
                    w.stack.push_back({joined(dir, name, true), serial});
                    break;
                case platform::EntryType::File:
                    if (is_media_name(name)) {
                        if constexpr (platform::FolderListing::kGivesWriteTicks) {
                            // The listing tells the time already: no call per file.
                            if (w.listing.write_ticks() >= owner.threshold_) w.batch.push_back(joined(dir, name, false));
                        } else if (const auto info = folder.stat_entry(name.data())) {
                            found(w, dir, name, *info);
                        }
                    }
                    break;
                case platform::EntryType::Link:
                    if (const auto info = folder.stat_entry(name.data())) linked(w, folder, dir, name, *info);
                    break;
                case platform::EntryType::Unknown:
                    if (const auto itself = folder.stat_entry_itself(name.data())) {
                        if (itself->is_link) {
                            if (const auto info = folder.stat_entry(name.data())) linked(w, folder, dir, name, *info);
                        } else if (itself->is_folder) {
                            w.stack.push_back({joined(dir, name, true), serial});
                        } else if (is_media_name(name)) {
                            found(w, dir, name, *itself);
                        }
                    }
                    break;
                case platform::EntryType::Special:
                    break;
            }
        }
        if (w.listing.error() != 0) w.errors.push_back({std::string(without_slash(dir)), w.listing.error()});

        Outbox& out = owner.outboxes_[w.index];
        out.folders.fetch_add(1, std::memory_order_relaxed);
        if (!w.batch.empty()) {
            {
                const std::lock_guard lock(out.mutex);
                out.found.insert(out.found.end(), std::make_move_iterator(w.batch.begin()),
                                 std::make_move_iterator(w.batch.end()));
            }
            out.files.fetch_add(w.batch.size(), std::memory_order_relaxed);
            w.batch.clear();
        }
        return serial;
    }

    // `info` is the link's target (a broken link never gets here).
    void linked(Worker& w, const platform::Folder& folder, const std::string& dir, std::string_view name,
                const platform::EntryInfo& info) {
        if (!info.is_folder) {
            if (is_media_name(name)) found(w, dir, name, info);
            return;
        }
        const Identity target{info.device, info.inode};
        if (!holds_root(target) && !in_real_tree(w, folder, name, target))
            w.links.push_back({joined(dir, name, true), target});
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
        }
        if (links.empty()) return items;
        link_round = true;
        std::sort(links.begin(), links.end(), [](const FolderLink& a, const FolderLink& b) {
            return without_slash(a.dir) < without_slash(b.dir);
        });
        for (auto& link : links)
            if (claim(link.target)) items.push_back({std::move(link.dir), 0, true});
        return items;
    }

    void drain(Worker& w) {
        while (!w.stack.empty()) {
            if (stopped()) {
                w.stack.clear();
                break;
            }
            // Helpers start once there is more than one folder to walk.
            if (parallel && w.stack.size() > 1) {
                if (!helpers_started && w.index == 0) start_helpers();
                if (hungry.load(std::memory_order_relaxed) > 0) share(w);
            }
            const Item item = std::move(w.stack.back());
            w.stack.pop_back();
            enter(w, item);
        }
    }

    // Hands the older half of the stack, the folders nearest the top and
    // so likely the largest, to the waiting workers.
    void share(Worker& w) {
        const std::size_t give = w.stack.size() / 2;
        unsigned woken = 0;
        {
            const std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < give; ++i) {
                shared.push_back(std::move(w.stack[i]));
                shared.back().parent = 0;  // its parent stays open here, if at all
            }
            woken = waiting;
        }
        w.stack.erase(w.stack.begin(), w.stack.begin() + static_cast<std::ptrdiff_t>(give));
        if (give >= woken)
            wake.notify_all();
        else
            for (std::size_t i = 0; i < give; ++i) wake.notify_one();
    }

    void start_helpers() {
        helpers_started = true;
        for (unsigned i = 1; i < owner.threads_; ++i) {
            {
                const std::lock_guard lock(mutex);
                ++running;
            }
            try {
                helpers.emplace_back([this, i] { run(*workers[i]); });
            } catch (const std::system_error&) {
                // No more threads to be had: walk on with those there are.
                const std::lock_guard lock(mutex);
                --running;
                break;
            }
        }
    }

    // Takes the next shared folder, waiting for one; false when the walk is over.
    bool refill(Worker& w) {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!shared.empty()) {
                w.stack.push_back(std::move(shared.front()));
                shared.pop_front();
                return true;
            }
            if (done) return false;
            ++waiting;
            if (waiting == running) {
                // Nobody has work left: this round is over.
                auto items = next_round();
                --waiting;
                if (items.empty()) {
                    done = true;
                    wake.notify_all();
                    return false;
                }
                std::move(items.begin(), items.end(), std::back_inserter(shared));
                wake.notify_all();
                continue;
            }
            hungry.store(waiting, std::memory_order_relaxed);
            wake.wait(lock);
            --waiting;
            hungry.store(waiting, std::memory_order_relaxed);
        }
    }

    void run(Worker& w) {
        for (;;) {
            drain(w);
            w.held.clear();
            if (parallel) {
                if (!refill(w)) return;
            } else {
                w.stack = next_round();
                if (w.stack.empty()) return;
            }
        }
    }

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
        for (auto& helper : helpers) helper.join();
        for (auto& w : workers)
            std::move(w->errors.begin(), w->errors.end(), std::back_inserter(owner.errors_));
    }
};

FolderWalker::FolderWalker(Settings settings)
    : threshold_(settings.threshold),
      threads_(settings.threads != 0 ? settings.threads : platform::usable_cpu_count()),
      outboxes_(std::make_unique<Outbox[]>(threads_)) {}

FolderWalker::~FolderWalker() = default;

bool FolderWalker::walk(const std::string& root) {
    root_error_ = 0;
    int error = 0;
    auto folder = platform::Folder::open(root, error);
    if (!folder) {
        root_error_ = error;
        return false;
    }
    if (stopped()) return true;
    Walk walk(*this, with_trailing_separator(root), std::move(*folder));
    if (!walk.find_holders(root_error_)) return false;
    Walk::Worker& first = *walk.workers[0];
    // The root's sub-folders open by name below the root itself.
    walk.list(first, walk.root, walk.root_dir, false);
    walk.run(first);
    walk.finish();
    return true;
}

void FolderWalker::take_found(std::vector<std::string>& into) {
    for (unsigned i = 0; i < threads_; ++i) {
        Outbox& out = outboxes_[i];
        const std::lock_guard lock(out.mutex);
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

WalkProgress FolderWalker::progress() const {
    WalkProgress progress;
    for (unsigned i = 0; i < threads_; ++i) {
        progress.folders += outboxes_[i].folders.load(std::memory_order_relaxed);
        progress.files += outboxes_[i].files.load(std::memory_order_relaxed);
    }
    return progress;
}

}  // namespace korimba
