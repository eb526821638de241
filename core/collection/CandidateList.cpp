#include "core/collection/CandidateList.h"

#include <algorithm>
#include <iterator>

#include "core/collection/PathOrder.h"

namespace korimba {
namespace {

struct PathLess {
    bool operator()(const std::string& a, const std::string& b) const { return path_less(a, b); }
};

}  // namespace

void CandidateList::insert(std::string entry) { pending_.push_back(std::move(entry)); }

const std::vector<std::string>& CandidateList::entries() const {
    settle();
    return sorted_;
}

void CandidateList::clear() {
    sorted_.clear();
    pending_.clear();
    sorted_.shrink_to_fit();
    pending_.shrink_to_fit();
}

void CandidateList::replace_sorted(std::vector<std::string> entries) {
    sorted_ = std::move(entries);
    pending_.clear();
}

std::vector<std::string> CandidateList::release() {
    settle();
    std::vector<std::string> out;
    out.swap(sorted_);
    return out;
}

void CandidateList::settle() const {
    if (pending_.empty()) return;
    std::sort(pending_.begin(), pending_.end(), PathLess{});
    if (sorted_.empty()) {
        sorted_.swap(pending_);
        return;
    }
    const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
    sorted_.insert(sorted_.end(), std::make_move_iterator(pending_.begin()),
                   std::make_move_iterator(pending_.end()));
    pending_.clear();
    std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(), PathLess{});
}

}  // namespace korimba
