// walk_time: how long the finder's walk of one folder takes, on the system
// it is built for (also the Windows build, run under Wine).
//
//   walk_time FOLDER [WALKS] [THREADS]
//
// Walks FOLDER WALKS times (default 5) with THREADS workers (default: one
// per CPU) and prints each walk's time in milliseconds, then the median.
// Compare two builds by running them in turn on the same tree
// (bench/README.md).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/collection/FolderWalker.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: walk_time FOLDER [WALKS] [THREADS]\n");
        return 2;
    }
    const std::string root = argv[1];
    const int walks = argc > 2 ? std::atoi(argv[2]) : 5;
    korimba::FolderWalker::Settings settings;
    settings.threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 0;
    std::vector<double> times;
    std::size_t found = 0;
    for (int i = 0; i < walks; ++i) {
        korimba::FolderWalker walker(settings);
        const auto start = std::chrono::steady_clock::now();
        if (!walker.walk(root)) {
            std::fprintf(stderr, "walk_time: cannot walk %s (error %d)\n", root.c_str(), walker.root_error());
            return 1;
        }
        const auto end = std::chrono::steady_clock::now();
        std::vector<std::string> files;
        walker.take_found(files);
        found = files.size();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        std::printf("%.1f\n", times.back());
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms, %zu files found\n", times[times.size() / 2], found);
    return 0;
}
