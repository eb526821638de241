#pragma once
// Reading and writing whole files in tests, and comparing texts line by line.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korimba::testing {

/// A UTF-8 path as the stream library opens it (a wide name on Windows).
inline std::filesystem::path stream_path(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

/// The file's bytes; empty when it cannot be read.
inline std::string read_bytes(const std::string& path) {
    std::ifstream in(stream_path(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Writes `bytes` as the whole file.
inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(stream_path(path), std::ios::binary) << bytes;
}

#ifndef _WIN32
/// The permission bits of a file.
inline unsigned mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}
#endif

/// Where two texts split at CR LF first differ, shown with both lines; empty
/// when they are equal. Makes a mismatch of a whole page readable.
inline std::string line_diff(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    const auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t end = text.find("\r\n", pos);
            lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            if (end == std::string::npos) break;
            pos = end + 2;
        }
        return lines;
    };
    const auto e = split(expected);
    const auto a = split(actual);
    std::size_t i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
    std::ostringstream out;
    out << "first difference at line " << i + 1 << " (expected " << e.size() << " lines, got " << a.size()
        << ")\n  expected: " << (i < e.size() ? "[" + e[i] + "]" : "(none)")
        << "\n  actual:   " << (i < a.size() ? "[" + a[i] + "]" : "(none)");
    return out.str();
}

}  // namespace korimba::testing
