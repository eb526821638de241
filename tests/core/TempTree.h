#pragma once
// A folder tree built by a test and removed afterwards.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace korimba::testing {

class TempTree {
public:
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/korimba-test-XXXXXX";
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = templ;
    }
    ~TempTree() {
        // rm walks relative to descriptors, so trees deeper than PATH_MAX go
        // too; chmod first, so that an unreadable folder a test made goes.
        const std::string quoted = "'" + root_ + "'";
        const int status = std::system(("chmod -R u+rwx " + quoted + " 2>/dev/null; rm -rf " + quoted).c_str());
        (void)status;
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    /// The root, without a trailing "/".
    const std::string& root() const { return root_; }
    /// root + "/" + relative.
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    /// Makes the folder (and its parents) below the root.
    std::string folder(const std::string& relative) const {
        std::string current = root_;
        std::size_t pos = 0;
        while (pos < relative.size()) {
            std::size_t end = relative.find('/', pos);
            if (end == std::string::npos) end = relative.size();
            current += "/" + relative.substr(pos, end - pos);
            ::mkdir(current.c_str(), 0755);
            pos = end + 1;
        }
        return current;
    }

    /// Makes an empty file (and its folders); returns its full path.
    std::string file(const std::string& relative) const {
        const auto slash = relative.rfind('/');
        if (slash != std::string::npos) folder(relative.substr(0, slash));
        const std::string full = path(relative);
        std::ofstream(full, std::ios::binary).flush();
        return full;
    }

    /// Sets a file's last write to `unix_seconds` + `nanoseconds`.
    static void set_write_time(const std::string& full, std::int64_t unix_seconds, long nanoseconds = 0) {
        timespec times[2];
        times[0].tv_sec = static_cast<time_t>(unix_seconds);
        times[0].tv_nsec = nanoseconds;
        times[1] = times[0];
        if (::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            throw std::runtime_error("utimensat failed for " + full);
    }

    /// Makes a symbolic link at `relative` pointing to `target`.
    std::string link(const std::string& target, const std::string& relative) const {
        const std::string full = path(relative);
        if (::symlink(target.c_str(), full.c_str()) != 0) throw std::runtime_error("symlink failed");
        return full;
    }

private:
    std::string root_;
};

}  // namespace korimba::testing
