// slowfs: a read-only FUSE pass-through of a folder that waits a given time
// in every request, as storage with latency (a music library on a NAS) does,
// and counts the requests and the most that were in flight at once.
//
//   slowfs [--latency MICROSECONDS] [--stats FILE] SOURCE MOUNTPOINT
//
// It runs in the foreground until the mount point is unmounted, then writes
// its counts to FILE (or standard error): "requests N", "most_in_flight N",
// "mean_in_flight X" (over the time from the first request to the last) and a
// line per kind of request ("getattr N", ...).
//
// Nothing is cached on the way: entries and attributes time out at once and
// readdirplus is off, so every lookup and stat, every listing and every
// opening reaches the pass-through and waits. Listings keep their offsets, so
// each of the kernel's readdir requests is one call here too. Many threads
// serve requests, so that the storage itself never limits how many are in
// flight: only the program walking it does.
#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

enum Kind { kGetattr, kReadlink, kOpen, kRead, kStatfs, kRelease, kOpendir, kReaddir, kReleasedir, kAccess, kKinds };
constexpr const char* kKindNames[kKinds] = {"getattr", "readlink", "open",      "read",      "statfs",
                                            "release", "opendir",  "readdir",   "releasedir", "access"};

struct State {
    int source = -1;
    std::chrono::microseconds latency{1000};
    std::string stats;
    std::atomic<long> in_flight{0};
    std::atomic<long> most_in_flight{0};
    std::atomic<long> counts[kKinds] = {};
    // Microseconds on the steady clock: all requests' time in flight added
    // up, the first start and the last end.
    std::atomic<long long> busy{0};
    std::atomic<long long> first{0};
    std::atomic<long long> last{0};
};
State state;

long long now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One request: counted, in flight while it waits and is served.
class Request {
public:
    explicit Request(Kind kind) : start_(now_us()) {
        long long none = 0;
        state.first.compare_exchange_strong(none, start_, std::memory_order_relaxed);
        state.counts[kind].fetch_add(1, std::memory_order_relaxed);
        const long now = state.in_flight.fetch_add(1, std::memory_order_relaxed) + 1;
        long most = state.most_in_flight.load(std::memory_order_relaxed);
        while (now > most && !state.most_in_flight.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
        }
        if (state.latency.count() > 0) std::this_thread::sleep_for(state.latency);
    }
    ~Request() {
        const long long end = now_us();
        state.busy.fetch_add(end - start_, std::memory_order_relaxed);
        long long last = state.last.load(std::memory_order_relaxed);
        while (end > last && !state.last.compare_exchange_weak(last, end, std::memory_order_relaxed)) {
        }
        state.in_flight.fetch_sub(1, std::memory_order_relaxed);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

private:
    long long start_;
};

// FUSE paths start with "/"; below the source's descriptor they are relative.
const char* relative(const char* path) { return path[1] == '\0' ? "." : path + 1; }

struct OpenFolder {
    DIR* stream;
    dirent* pending = nullptr;  // read, but not yet taken by a full buffer
    off_t offset = 0;
};

OpenFolder* folder_of(fuse_file_info* fi) { return reinterpret_cast<OpenFolder*>(fi->fh); }

void* slow_init(fuse_conn_info* conn, fuse_config* cfg) {
    conn->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->use_ino = 1;  // the listing's inodes are stat's, as on the disk
    return nullptr;
}

void slow_destroy(void*) {
    FILE* out = state.stats.empty() ? stderr : std::fopen(state.stats.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "slowfs: cannot write '%s': %s.\n", state.stats.c_str(), std::strerror(errno));
        return;
    }
    long total = 0;
    for (const auto& count : state.counts) total += count.load();
    // On average over the time from the first request's start to the last one's end.
    const long long span = state.last.load() - state.first.load();
    std::fprintf(out, "requests %ld\nmost_in_flight %ld\nmean_in_flight %.1f\n", total, state.most_in_flight.load(),
                 span > 0 ? static_cast<double>(state.busy.load()) / static_cast<double>(span) : 0.0);
    for (int i = 0; i < kKinds; ++i) std::fprintf(out, "%s %ld\n", kKindNames[i], state.counts[i].load());
    if (out != stderr) std::fclose(out);
}

// By path even for an open file or folder: a folder's handle is no descriptor.
int slow_getattr(const char* path, struct stat* st, fuse_file_info*) {
    const Request request(kGetattr);
    return fstatat(state.source, relative(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int slow_readlink(const char* path, char* buffer, size_t size) {
    const Request request(kReadlink);
    const ssize_t length = readlinkat(state.source, relative(path), buffer, size - 1);
    if (length < 0) return -errno;
    buffer[length] = '\0';
    return 0;
}

int slow_access(const char* path, int mask) {
    const Request request(kAccess);
    return faccessat(state.source, relative(path), mask, 0) == 0 ? 0 : -errno;
}

int slow_statfs(const char* path, struct statvfs* info) {
    const Request request(kStatfs);
    const int fd = openat(state.source, relative(path), O_RDONLY | O_PATH);
    if (fd < 0) return -errno;
    const int done = fstatvfs(fd, info) == 0 ? 0 : -errno;
    close(fd);
    return done;
}

int slow_open(const char* path, fuse_file_info* fi) {
    const Request request(kOpen);
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = openat(state.source, relative(path), fi->flags & ~(O_CREAT | O_TRUNC));
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int slow_read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const Request request(kRead);
    const ssize_t got = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int slow_release(const char*, fuse_file_info* fi) {
    const Request request(kRelease);
    close(static_cast<int>(fi->fh));
    return 0;
}

int slow_opendir(const char* path, fuse_file_info* fi) {
    const Request request(kOpendir);
    const int fd = openat(state.source, relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -errno;
    DIR* stream = fdopendir(fd);
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        return -error;
    }
    fi->fh = reinterpret_cast<uint64_t>(new OpenFolder{stream});
    return 0;
}

int slow_readdir(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi,
                 fuse_readdir_flags) {
    const Request request(kReaddir);
    OpenFolder& folder = *folder_of(fi);
    if (offset != folder.offset) {
        seekdir(folder.stream, offset);
        folder.pending = nullptr;
        folder.offset = offset;
    }
    for (;;) {
        if (folder.pending == nullptr) {
            errno = 0;
            folder.pending = readdir(folder.stream);
            if (folder.pending == nullptr) return -errno;
        }
        struct stat st {};
        st.st_ino = folder.pending->d_ino;
        st.st_mode = DTTOIF(folder.pending->d_type);
        const off_t next = telldir(folder.stream);
        if (fill(buffer, folder.pending->d_name, &st, next, static_cast<fuse_fill_dir_flags>(0)) != 0) return 0;
        folder.pending = nullptr;
        folder.offset = next;
    }
}

int slow_releasedir(const char*, fuse_file_info* fi) {
    const Request request(kReleasedir);
    OpenFolder* folder = folder_of(fi);
    closedir(folder->stream);
    delete folder;
    return 0;
}

int usage() {
    std::fprintf(stderr, "Usage: slowfs [--latency MICROSECONDS] [--stats FILE] SOURCE MOUNTPOINT\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    int at = 1;
    for (; at + 1 < argc && std::string_view(argv[at]).starts_with("--"); at += 2) {
        const std::string_view option = argv[at];
        const std::string_view value = argv[at + 1];
        if (option == "--latency") {
            long us = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), us);
            if (error != std::errc() || end != value.data() + value.size() || us < 0) {
                std::fprintf(stderr, "slowfs: the latency '%s' is not a whole number of microseconds.\n", argv[at + 1]);
                return 2;
            }
            state.latency = std::chrono::microseconds(us);
        } else if (option == "--stats") {
            // Made absolute now: the file system's process moves to "/".
            state.stats = value;
            if (!value.starts_with('/')) {
                std::vector<char> here(4096);
                if (getcwd(here.data(), here.size()) == nullptr) {
                    std::fprintf(stderr, "slowfs: cannot tell the current folder: %s.\n", std::strerror(errno));
                    return 1;
                }
                state.stats = std::string(here.data()) + "/" + state.stats;
            }
        } else {
            return usage();
        }
    }
    if (argc - at != 2) return usage();
    state.source = open(argv[at], O_RDONLY | O_DIRECTORY);
    if (state.source < 0) {
        std::fprintf(stderr, "slowfs: cannot open the folder '%s': %s.\n", argv[at], std::strerror(errno));
        return 1;
    }

    fuse_operations ops{};
    ops.init = slow_init;
    ops.destroy = slow_destroy;
    ops.getattr = slow_getattr;
    ops.readlink = slow_readlink;
    ops.access = slow_access;
    ops.statfs = slow_statfs;
    ops.open = slow_open;
    ops.read = slow_read;
    ops.release = slow_release;
    ops.opendir = slow_opendir;
    ops.readdir = slow_readdir;
    ops.releasedir = slow_releasedir;

    std::string program = "slowfs", foreground = "-f", o = "-o";
    std::string options = "ro,fsname=slowfs,subtype=slowfs,max_threads=1024,max_idle_threads=1024";
    std::vector<char*> args = {program.data(), argv[at + 1], foreground.data(), o.data(), options.data()};
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
