// The bare loop that korimba-cli --extended is measured against: opens each
// file of a list with TagLib, as --extended does, and reads the same fields
// (length, artist, title), on a number of threads that take the files one by
// one. Prints the sum of the lengths and of the texts' sizes, so that nothing
// read is thrown away unseen.
// Usage: tag_loop LIST THREADS   (LIST: one path a line)

#include <fileref.h>
#include <tag.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: tag_loop LIST THREADS\n");
        return 2;
    }
    std::vector<std::string> paths;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) paths.push_back(line);
    const int threads = std::max(1, std::atoi(argv[2]));
    std::atomic<std::size_t> next{0};
    std::atomic<long long> sum{0};
    const auto work = [&] {
        long long own = 0;
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            const TagLib::FileRef file(paths[i].c_str(), true, TagLib::AudioProperties::Fast);
            if (file.isNull()) continue;
            if (const TagLib::Tag* tag = file.tag())
                own += static_cast<long long>(tag->artist().to8Bit(true).size() + tag->title().to8Bit(true).size());
            if (const TagLib::AudioProperties* properties = file.audioProperties()) own += properties->lengthInMilliseconds();
        }
        sum += own;
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    std::printf("%zu files, sum %lld\n", paths.size(), sum.load());
    return 0;
}
