#include "core/collection/WalkLoops.h"

#include <algorithm>

namespace korimba::walk {

LineageRef::LineageRef(Identity id, const LineageRef& above) {
    auto* node = new Lineage;
    node->id = id;
    if (const Lineage* up = above.node_) {
        up->owners.fetch_add(1, std::memory_order_relaxed);
        node->up = up;
        node->depth = up->depth + 1;
    }
    node_ = node;
}

LineageRef::~LineageRef() {
    const Lineage* node = node_;
    while (node != nullptr && node->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const Lineage* up = node->up;
        delete node;
        node = up;
    }
}

bool ChainSet::holds(const LineageRef& above, const Identity& id) {
    follow(above.get());
    const std::size_t compared = std::min(ids_.size(), kCompared);
    if (std::find(ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(compared), id) !=
        ids_.begin() + static_cast<std::ptrdiff_t>(compared))
        return true;
    return !deeper_.empty() && deeper_.find(id) != deeper_.end();
}

void ChainSet::follow(const Lineage* above) {
    if (above == nullptr) {
        clear();
        return;
    }
    const auto on_chain = [this](const Lineage* node) {
        return node->depth < chain_.size() && chain_[node->depth].get() == node;
    };
    if (chain_.size() == above->depth + 1 && on_chain(above)) return;  // a sibling of the last folder
    if (chain_.size() == above->depth && (above->up == nullptr || on_chain(above->up))) {
        push(above);  // the first folder below the last one
        return;
    }
    // Up from `above` to the deepest node the chain shares with it...
    const Lineage* shared = above;
    std::size_t missing = 0;
    while (shared != nullptr && !on_chain(shared)) {
        shared = shared->up;
        ++missing;
    }
    // ...what lies below that is done with...
    const std::size_t keep = shared == nullptr ? 0 : shared->depth + 1;
    while (chain_.size() > keep) pop();
    // ...and the nodes from there down to `above` come in, shallowest first.
    std::vector<const Lineage*> way(missing);
    for (const Lineage* node = above; node != shared; node = node->up) way[--missing] = node;
    for (const Lineage* node : way) push(node);
}

void ChainSet::push(const Lineage* node) {
    if (chain_.size() >= kCompared) deeper_.insert(node->id);
    chain_.push_back(LineageRef(node));
    ids_.push_back(node->id);
}

void ChainSet::pop() {
    chain_.pop_back();
    if (chain_.size() >= kCompared) deeper_.erase(ids_.back());
    ids_.pop_back();
}

void ChainSet::clear() {
    deeper_.clear();
    ids_.clear();
    // Shallow first is fine: each node keeps its own up alive, so none is freed early.
    chain_.clear();
}

}  // namespace korimba::walk
