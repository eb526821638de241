/*
 * Sorts lazily: insert() only appends, and entries() and release() settle the list first. Settling
 * changes mutable members inside const calls, so even reads from several threads need a lock
 * outside.
 */
#include "core/collection/CandidateList.h"

#include "core/collection/PathOrder.h"

namespace korimba {

void CandidateList::insert(std::string entry) { pending_.push_back(std::move(entry)); }

const std::vector<std::string>& CandidateList::entries() const {
    settle();
    return sorted_;
}

void CandidateList::clear() {
    sorted_.clear();
    pending_.clear();
    // clear() alone would keep the capacity; this asks for the memory back.
    sorted_.shrink_to_fit();
    pending_.shrink_to_fit();
}

void CandidateList::replace_sorted(std::vector<std::string> entries) {
    sorted_ = std::move(entries);
    // Entries still pending belong to the old list and would otherwise be merged into the new one
    // at the next read.
    pending_.clear();
}

std::vector<std::string> CandidateList::release() {
    // Settling first brings the pending entries into the result; the swap then leaves sorted_
    // empty.
    settle();
    std::vector<std::string> out;
    out.swap(sorted_);
    return out;
}

void CandidateList::settle() const {
    if (pending_.empty()) return;
    sort_paths(pending_);
    merge_paths(sorted_, pending_);
}

}  // namespace korimba
