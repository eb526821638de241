#pragma once
// The folder walker: finds every media file (by name, see kMediaTypes) below
// a folder whose last write is at or after a threshold, on a pool of threads.
//
// The set of files found is the same whatever the thread count and whatever
// order the system lists entries in:
// - the real tree (no folder links followed) is walked first, each folder
//   under its real path;
// - then the links to folders found there, sorted by path, each followed
//   only to a folder not walked yet, and never to the root or a folder that
//   holds it; links found below a followed link wait for the next round,
//   handled the same way. So every folder is walked at most once;
// - a link to a file is found under the link's own name, judged by its
//   target's last write; broken links and special files (FIFOs, sockets,
//   devices) are never entries, and nothing but folders is ever opened.
//
// A worker opens a folder by name below its parent while it still holds the
// parent open (a few folders at most, at least one), else by its path below
// the root, or below the folder the link it lies behind led to: no
// descriptor per level, so depth is bounded by memory alone. Either way no link on the way is followed, and the folder
// opened must be the one listed (device and inode): a folder swapped for a
// link meanwhile is taken as the link it now is. A folder that is one of
// those holding it, however far up (a bind mount, or a file system that
// shows a folder inside itself), is a cycle: reported once, not entered.
// Every descriptor the walk holds counts against one budget drawn from the
// open-file limit (WalkBudget.h), which also sets how many workers run; a
// limit too low to walk at all ends the walk with one error instead of
// skipping folder after folder.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/collection/FileTags.h"
#include "core/collection/MediaTypes.h"
#include "platform/ErrorText.h"

namespace korimba {

/// A folder that could not be opened or listed, or was not entered.
struct FolderError {
    std::string path;
    int error;           ///< errno (ELOOP for a cycle)
    bool cycle = false;  ///< it is one of the folders that hold it (a file system loop): not entered
    platform::SystemCode system_code = 0;  ///< the system's own code for `error` where it has one (Windows)
};

struct WalkProgress {
    std::size_t folders = 0;  ///< folders entered
    std::size_t files = 0;    ///< files found
};

/// The most workers a walk of the default size may run on, however few CPUs
/// there are: on storage with latency (network shares, disks that seek) each
/// waits on its own request, so that many are in flight at once. Those beyond
/// the CPUs start only once most folders take a millisecond to walk.
constexpr unsigned kWalkThreadFloor = 32;

/// Which time of a file the threshold (and a newest-first order) goes by.
enum class FileTime {
    Modified,  ///< the last write
    /// When the file arrived: its creation time on Windows, its birth time
    /// where the file system keeps one, else its status change. A copy that
    /// keeps the old write time ("cp -p", "rsync -a", unzipping) arrives now.
    Added,
};

class FolderWalker {
public:
    struct Settings {
        std::int64_t threshold = 0;  ///< earliest time found, 100 ns ticks since 1601-01-01 UTC
        unsigned threads = 0;  ///< 0: the number of CPUs the process may use, up to kWalkThreadFloor on slow storage
        FileTime time = FileTime::Modified;  ///< the time judged against the threshold
        bool keep_times = false;  ///< hand out each file's time with it (take_found's `times`)
        ExtraEndings extra{};     ///< endings found as media besides the 33
        /// Where set, each file found is read by it on a worker of the walk,
        /// a few files at a time by whichever worker is free, and its tags
        /// handed out with it (take_found's `tags`).
        TagReader read_tags{};
    };

    explicit FolderWalker(Settings settings);
    ~FolderWalker();
    FolderWalker(const FolderWalker&) = delete;
    FolderWalker& operator=(const FolderWalker&) = delete;

    /// Walks the folder `root` (absolute, normalised: no "." or "..", no
    /// repeated or trailing separator except on a root such as "/" or "C:\").
    /// Found paths are `root`, the native separator and the names below it. Blocks until the walk is
    /// complete or stopped. False when `root` itself cannot be opened as a
    /// folder; root_error() then gives errno.
    bool walk(const std::string& root);
    int root_error() const { return root_error_; }

    /// Ends the running walk promptly, and every later one at once; from any thread.
    void stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    /// Moves the files found so far (full paths, in no particular order) to
    /// the end of `into`; from any thread, also while walk() runs.
    void take_found(std::vector<std::string>& into);
    /// The same, with each file's time (the one judged) appended to `times`
    /// in step with `into`, where Settings::keep_times.
    void take_found(std::vector<std::string>& into, std::vector<std::int64_t>* times,
                    std::vector<FileTags>* tags = nullptr);
    /// The folders that could not be opened or listed, sorted by path (bytes);
    /// after walk() returns.
    std::vector<FolderError> take_errors();
    /// Folders entered and files found by all walks so far; from any thread.
    WalkProgress progress() const;
    /// How many files each ending of kCommonOtherMediaEndings had among those
    /// passed over (not media, by name alone: they are never asked for their
    /// time), in the table's order; all walks so far, after walk() returns.
    std::array<std::size_t, kCommonOtherMediaEndings.size()> passed_over() const;

    /// The most workers a walk runs on (the calling thread is one of them).
    unsigned threads() const { return threads_; }
    /// How long a folder (its path, a separator appended) takes to open and
    /// list, in place of the time measured, by which later walks tell slow
    /// storage from fast: a seam for tests. Empty: the clock.
    using FolderTime = std::function<std::chrono::nanoseconds(const std::string& dir)>;
    void time_folders_by(FolderTime folder_time) { folder_time_ = std::move(folder_time); }

    /// The workers the last walk started (the calling thread one of them):
    /// fewer than threads() where the open-file limit leaves room for fewer,
    /// or, on fast storage, where those beyond the CPUs were not needed.
    unsigned workers_started() const { return workers_started_; }

private:
    struct Walk;
    // What each worker hands out while it walks; one cache line apart.
    struct alignas(64) Outbox {
        std::mutex mutex;
        std::vector<std::string> found;
        std::vector<std::int64_t> times;  // in step with `found`, where times are kept
        std::vector<FileTags> tags;       // in step with `found`, where tags are read
        std::atomic<std::size_t> folders{0};
        std::atomic<std::size_t> files{0};
        std::array<std::atomic<std::size_t>, kCommonOtherMediaEndings.size()> passed{};
    };

    std::int64_t threshold_;
    bool added_;
    bool keeps_times_;
    ExtraEndings extra_;
    TagReader read_tags_;
    unsigned threads_;
    bool starts_lazily_;  // the default count: those beyond the CPUs wait for slow storage
    FolderTime folder_time_;
    unsigned workers_started_ = 0;
    int root_error_ = 0;
    std::atomic<bool> stopped_{false};
    std::unique_ptr<Outbox[]> outboxes_;
    std::vector<FolderError> errors_;
};

}  // namespace korimba
