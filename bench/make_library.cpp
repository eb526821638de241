// make_library: creates a reproducible synthetic music library for the
// benchmarks, or brings one made earlier up to date.
//
//   make_library FOLDER COUNT [SEED]
//
// FOLDER must be missing, empty, or a library made by this program. One made
// with the same COUNT and SEED is kept and only its times are set afresh (they
// are relative to now); one that was broken off is completed. Anything else is
// refused, so nothing that was there before is ever changed.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/SyntheticLibrary.h"

namespace {

constexpr const char* kStampName = ".korimba-bench-library";
constexpr int kFormat = 1;  // raise when the plan changes, so old libraries are not taken for new ones

std::string stamp_text(std::size_t count, std::uint64_t seed, bool complete) {
    std::ostringstream out;
    out << "korimba bench library format=" << kFormat << " count=" << count << " seed=" << seed
        << (complete ? " complete" : " incomplete") << '\n';
    return out.str();
}

bool write_stamp(const std::string& folder, const std::string& text) {
    std::ofstream out(folder + "/" + kStampName, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

bool parse_number(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

int usage() {
    std::cerr << "Usage: make_library FOLDER COUNT [SEED]\n"
                 "Creates about COUNT files in artist and album folders under FOLDER (SEED: 1).\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) return usage();
    const std::string folder = argv[1];
    std::uint64_t count = 0, seed = 1;
    if (!parse_number(argv[2], count) || count == 0 || (argc == 4 && !parse_number(argv[3], seed))) {
        std::cerr << "make_library: COUNT and SEED must be whole numbers, COUNT above 0.\n";
        return usage();
    }

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        std::cerr << "make_library: cannot make the folder '" << folder << "': " << ec.message() << ".\n";
        return 1;
    }

    std::string stamp;
    {
        std::ifstream in(folder + "/" + kStampName, std::ios::binary);
        std::getline(in, stamp);
        if (!stamp.empty()) stamp += '\n';
    }
    const bool reuse = stamp == stamp_text(count, seed, true);
    if (!reuse && stamp != stamp_text(count, seed, false) && !fs::is_empty(folder)) {
        std::cerr << "make_library: '" << folder << "' is not empty and holds no library made with COUNT " << count
                  << " and SEED " << seed << "; pick an empty or a new folder.\n";
        return 1;
    }

    const auto started = std::chrono::steady_clock::now();
    const korimba::bench::SyntheticLibrary library(count, seed);
    try {
        if (!reuse) {
            if (!write_stamp(folder, stamp_text(count, seed, false))) {
                std::cerr << "make_library: cannot write in '" << folder << "'.\n";
                return 1;
            }
            library.create(folder);
        }
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        library.set_times(folder, now);
    } catch (const std::exception& e) {
        std::cerr << "make_library: " << e.what() << ".\n";
        return 1;
    }
    if (!reuse && !write_stamp(folder, stamp_text(count, seed, true))) {
        std::cerr << "make_library: cannot write in '" << folder << "'.\n";
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::size_t folders = 0;
    for (const auto& e : library.entries()) folders += e.kind == korimba::bench::LibraryEntry::Kind::Folder;
    std::cout << (reuse ? "kept " : "made ") << folder << ": " << library.file_count() << " files in " << folders
              << " folders; " << library.expected_selection(1000) << " media files written within 1000 days ("
              << seconds << " s)\n";
    return 0;
}
