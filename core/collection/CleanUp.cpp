#include "core/collection/CleanUp.h"

#include "core/collection/CandidateList.h"
#include "core/collection/MediaTypes.h"

namespace korimba {

void clean_up_pass(std::vector<std::string>& entries, const ExtraEndings* extra) {
    // read walks the list as it stood before the pass; write is where the
    // next survivor goes. Entry j of the pass is always entries[read].
    const std::size_t n = entries.size();
    std::size_t read = 0, write = 0;
    while (read < n) {
        const std::size_t j = read++;
        if (read < n && entries[read] == entries[j]) ++read;  // its equal neighbour goes
        if (extra == nullptr || extra->empty() ? kept_by_clean_up(entries[j]) : kept_by_clean_up(entries[j], *extra)) {
            if (write != j) entries[write] = std::move(entries[j]);
            ++write;
        } else if (read < n) {
            // entry j goes; the one that moves into its place is passed over
            if (write != read) entries[write] = std::move(entries[read]);
            ++write;
            ++read;
        }
    }
    entries.resize(write);
}

void clean_up(CandidateList& list, const ExtraEndings* extra) {
    std::vector<std::string> entries = list.release();
    for (int pass = 0; pass < 3; ++pass) clean_up_pass(entries, extra);
    list.replace_sorted(std::move(entries));
}

}  // namespace korimba
