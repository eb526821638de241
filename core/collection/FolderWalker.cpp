#include "core/collection/FolderWalker.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "core/collection/MediaTypes.h"
#include "platform/AsciiCase.h"
#include "platform/Directory.h"

namespace korimba {
namespace {

// Extensions (without the dot) as up to four folded bytes in one word; no
// name holds a NUL, so the length is part of the word.
constexpr std::uint32_t extension_key(const char* text, std::size_t length) {
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < length; ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(fold_ascii(text[i]))) << (8 * i);
    return key;
}

// The 33 extensions in an open-addressed table: a name costs one multiply
// and, for most names, one or two compares.
class ExtensionTable {
public:
    ExtensionTable() {
        for (const auto& type : kMediaTypes) {
            const std::string_view ext = type.extension.substr(1);
            std::size_t slot = slot_of(extension_key(ext.data(), ext.size()));
            while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
            slots_[slot] = extension_key(ext.data(), ext.size());
        }
    }
    bool contains(std::uint32_t key) const {
        for (std::size_t slot = slot_of(key);; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == key) return true;
            if (slots_[slot] == 0) return false;
        }
    }

private:
    static constexpr std::size_t kSlots = 128;
    static std::size_t slot_of(std::uint32_t key) { return (key * 0x9E3779B1u) >> 25; }
    std::uint32_t slots_[kSlots] = {};
};

// kMediaTypes is constant-initialised, so it is ready before this is built.
const ExtensionTable kExtensions;

// The longest extension of kMediaTypes, without its dot.
constexpr std::size_t kLongestExtension = 4;

struct Identity {
    std::uint64_t device, inode;
    friend bool operator==(const Identity&, const Identity&) = default;
    friend auto operator<=>(const Identity&, const Identity&) = default;
};

struct IdentityHash {
    std::size_t operator()(const Identity& id) const { return id.inode * 0x9E3779B97F4A7C15ull ^ id.device; }
};

// A folder waiting to be walked. `dir` is its path with a "/" appended, so
// that appending a name gives a path below it.
struct Item {
    std::string dir;
    bool claimed = false;  // a link's target, already marked as walked
};

struct FolderLink {
    std::string dir;  // the link's path, "/" appended
    Identity target;
};

std::string_view without_slash(const std::string& dir) {
    return dir.size() > 1 ? std::string_view(dir).substr(0, dir.size() - 1) : std::string_view(dir);
}

std::string joined(const std::string& dir, std::string_view name, bool as_folder) {
    std::string path;
    path.reserve(dir.size() + name.size() + (as_folder ? 1 : 0));
    path.append(dir).append(name);
    if (as_folder) path += '/';
    return path;
}

}  // namespace

bool is_media_name(std::string_view name) {
    // The extension is what follows the last dot; all of kMediaTypes' are
    // 2 to 4 bytes, so only the last five bytes need looking at.
    const std::size_t size = name.size();
    const std::size_t reach = std::min(size, kLongestExtension + 1);
    for (std::size_t back = 1; back <= reach; ++back) {
        if (name[size - back] != '.') continue;
        const std::size_t length = back - 1;
        return length >= 2 && kExtensions.contains(extension_key(name.data() + size - length, length));
    }
    return false;
}

struct FolderWalker::Walk {
    struct Worker {
        unsigned index = 0;
        platform::FolderListing listing;
        std::vector<Item> stack;
        std::vector<std::string> batch;  // found in the folder being listed
        std::vector<FolderLink> links;   // links to folders, for the next round
        std::vector<Identity> walked;    // real folders of the first round
        std::vector<FolderError> errors;
    };

    FolderWalker& owner;
    std::string root_dir;
    platform::Folder root;
    std::vector<Identity> holders;  // the root and each folder that holds it

    std::vector<std::unique_ptr<Worker>> workers;
    const bool parallel;

    // Link rounds. Real folders are known by their identities, sorted, once
    // the first round is over; folders of later rounds are claimed in `seen`.
    bool link_round = false;
    std::vector<Identity> real;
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
    }

    bool stopped() const { return owner.stopped(); }

    bool holds_root(const Identity& id) const { return std::find(holders.begin(), holders.end(), id) != holders.end(); }

    // The first claim of a folder in a link round wins; real folders, walked
    // in the first round, are taken already.
    bool claim(const Identity& id) {
        if (holds_root(id) || std::binary_search(real.begin(), real.end(), id)) return false;
        const std::lock_guard lock(seen_mutex);
        return seen.insert(id).second;
    }

    void enter(Worker& w, const Item& item) {
        const std::size_t base = root_dir.size();
        int error = 0;
        auto folder = root.open_below(item.dir.c_str() + base, item.dir.size() - base, error);
        if (!folder) {
            // Gone, or no folder any more, since it was listed: nothing to read.
            if (error != ENOENT && error != ENOTDIR) w.errors.push_back({std::string(without_slash(item.dir)), error});
            return;
        }
        // One fstat a folder gives its true identity, mount points and
        // overlayfs included, where the listing's d_ino may not be it.
        const auto self = folder->stat_self();
        if (!self) {
            w.errors.push_back({std::string(without_slash(item.dir)), errno});
            return;
        }
        const Identity id{self->device, self->inode};
        if (!link_round) {
            // The real tree has each folder once; only a bind mount could
            // bring the root or a folder holding it back.
            if (holds_root(id)) return;
            w.walked.push_back(id);
        } else if (!item.claimed && !claim(id)) {
            return;
        }
        list(w, *folder, item.dir);
    }

    void found(Worker& w, const std::string& dir, std::string_view name, const platform::EntryInfo& info) {
        if (info.is_file && info.write_ticks >= owner.threshold_) w.batch.push_back(joined(dir, name, false));
    }

    void list(Worker& w, const platform::Folder& folder, const std::string& dir) {
        w.listing.start(folder);
        std::string_view name;
        platform::EntryType type;
        while (!stopped() && w.listing.next(name, type)) {
            // Names from the listing end in a NUL, so stat takes them as they are.
            switch (type) {
                case platform::EntryType::Folder:
                    w.stack.push_back({joined(dir, name, true)});
                    break;
                case platform::EntryType::File:
                    if (is_media_name(name))
                        if (const auto info = folder.stat_entry(name.data())) found(w, dir, name, *info);
                    break;
                case platform::EntryType::Link:
                    if (const auto info = folder.stat_entry(name.data())) linked(w, dir, name, *info);
                    break;
                case platform::EntryType::Unknown:
                    if (const auto itself = folder.stat_entry_itself(name.data())) {
                        if (itself->is_link) {
                            if (const auto info = folder.stat_entry(name.data())) linked(w, dir, name, *info);
                        } else if (itself->is_folder) {
                            w.stack.push_back({joined(dir, name, true)});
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
    }

    // `info` is the link's target (a broken link never gets here).
    void linked(Worker& w, const std::string& dir, std::string_view name, const platform::EntryInfo& info) {
        if (info.is_folder)
            w.links.push_back({joined(dir, name, true), {info.device, info.inode}});
        else if (is_media_name(name))
            found(w, dir, name, info);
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
        if (!link_round) {
            link_round = true;
            for (auto& w : workers) {
                real.insert(real.end(), w->walked.begin(), w->walked.end());
                std::vector<Identity>().swap(w->walked);
            }
            std::sort(real.begin(), real.end());
        }
        std::sort(links.begin(), links.end(), [](const FolderLink& a, const FolderLink& b) {
            return without_slash(a.dir) < without_slash(b.dir);
        });
        for (auto& link : links)
            if (claim(link.target)) items.push_back({std::move(link.dir), true});
        return items;
    }

    void drain(Worker& w) {
        while (!w.stack.empty()) {
            if (stopped()) {
                w.stack.clear();
                break;
            }
            const Item item = std::move(w.stack.back());
            w.stack.pop_back();
            enter(w, item);
            if (parallel && w.stack.size() > 1) {
                if (!helpers_started && w.index == 0) start_helpers();
                if (hungry.load(std::memory_order_relaxed) > 0) share(w);
            }
        }
    }

    // Hands the older half of the stack, the folders nearest the top and
    // so likely the largest, to the waiting workers.
    void share(Worker& w) {
        const std::size_t give = w.stack.size() / 2;
        unsigned woken = 0;
        {
            const std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < give; ++i) shared.push_back(std::move(w.stack[i]));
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
            if (parallel) {
                if (!refill(w)) return;
            } else {
                w.stack = next_round();
                if (w.stack.empty()) return;
            }
        }
    }

    void find_holders() {
        const auto self = root.stat_self();
        if (!self) return;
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
        // ...and those its path names, which differ where the path passes a link.
        for (std::size_t slash = 0; slash + 1 < root_dir.size(); slash = root_dir.find('/', slash + 1)) {
            const std::string prefix = root_dir.substr(0, slash == 0 ? 1 : slash);
            if (const auto info = platform::Folder::stat_path(prefix)) {
                const Identity id{info->device, info->inode};
                if (!holds_root(id)) holders.push_back(id);
            }
        }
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
    Walk walk(*this, root == "/" ? root : root + "/", std::move(*folder));
    walk.find_holders();
    Walk::Worker& first = *walk.workers[0];
    walk.list(first, walk.root, walk.root_dir);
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
            into.swap(out.found);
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
