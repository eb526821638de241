#pragma once
// The candidate list: full paths kept in the order of path_less, duplicates
// allowed.
//
// Insertions are appended to a pending tail; the first read sorts the tail
// (sort_paths) and merges it into the sorted part in one pass, so a million
// insertions cost one sort rather than a million shifts of an array.
//
//   sorted_: [a ........ z]   pending_: [m, b, q]   --read-->   [a . b . m . q . z]

#include <cstddef>
#include <string>
#include <vector>

namespace korimba {

class CandidateList {
public:
    /// Adds an entry at its sorted place.
    void insert(std::string entry);
    /// The entries in order.
    const std::vector<std::string>& entries() const;
    std::size_t size() const { return sorted_.size() + pending_.size(); }
    bool empty() const { return size() == 0; }
    void clear();
    /// Replaces the whole list with entries already in order (the clean-up
    /// only removes entries, which keeps the order).
    void replace_sorted(std::vector<std::string> entries);
    /// Moves the entries out, in order, leaving the list empty.
    std::vector<std::string> release();

private:
    void settle() const;
    mutable std::vector<std::string> sorted_;
    mutable std::vector<std::string> pending_;
};

}  // namespace korimba
