#pragma once
// The walker's loop check: whether a folder about to be entered is one of
// the folders that hold it (a bind mount, or a file system that shows a
// folder inside itself), at any depth, before anything in it is listed
// twice.
//
// Each listing makes one Lineage node for the folder listed, shared by the
// folders listed there: a chain up to the root's listing. A worker keeps the
// identities of the chain it is walking down (ChainSet), brought in step
// with each folder's chain as it goes: a folder below the last one adds one
// identity, a step back up drops those left, and only a folder taken from
// another worker costs a walk up its chain. The first levels are compared
// one by one, those below them looked up in a hash set, so the check costs
// about the same on a 25,000-deep tree as on a flat one, and nothing is
// allocated for the few levels of a usual tree.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

namespace korimba::walk {

/// What a folder is, whatever path leads to it: its device and inode.
struct Identity {
    std::uint64_t device, inode;
    friend bool operator==(const Identity&, const Identity&) = default;
};

struct IdentityHash {
    std::size_t operator()(const Identity& id) const { return id.inode * 0x9E3779B97F4A7C15ull ^ id.device; }
};

/// A listed folder and, through `up`, those that hold it.
struct Lineage {
    Identity id;
    const Lineage* up = nullptr;  // owned: one count of it is this node's
    std::size_t depth = 0;        // below the root's listing
    mutable std::atomic<std::size_t> owners{1};
};

/// A counted hold on a lineage. Counted by hand, so that letting go of the
/// last hold frees a deep chain in a loop, where a chain of shared pointers
/// would free it by recursion and could use up a thread's stack.
class LineageRef {
public:
    LineageRef() = default;
    LineageRef(Identity id, const LineageRef& above);
    LineageRef(const LineageRef& other) : node_(other.node_) {
        if (node_ != nullptr) node_->owners.fetch_add(1, std::memory_order_relaxed);
    }
    LineageRef(LineageRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    LineageRef& operator=(LineageRef other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~LineageRef();
    const Lineage* get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

private:
    explicit LineageRef(const Lineage* node) : node_(node) {
        if (node_ != nullptr) node_->owners.fetch_add(1, std::memory_order_relaxed);
    }
    friend class ChainSet;
    const Lineage* node_ = nullptr;
};

/// One worker's copy of the identities on the chain it walks down.
class ChainSet {
public:
    /// Whether `id` is one of the folders of the chain `above` (the folder
    /// listing the one to enter, and those holding it).
    bool holds(const LineageRef& above, const Identity& id);
    /// Lets go of the chain (between rounds, so no node outlives its walk).
    void clear();

private:
    static constexpr std::size_t kCompared = 16;  // the levels compared one by one

    void follow(const Lineage* above);
    void push(const Lineage* node);
    void pop();
    std::vector<LineageRef> chain_;  // chain_[d]: the node at depth d; held, so no address is reused
    std::vector<Identity> ids_;      // ids_[d]: chain_[d]'s identity
    std::unordered_set<Identity, IdentityHash> deeper_;  // those from kCompared on
};

}  // namespace korimba::walk
