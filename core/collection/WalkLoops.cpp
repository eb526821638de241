#include "core/collection/WalkLoops.h"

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
    return ids_.find(id) != ids_.end();
}

void ChainSet::follow(const Lineage* above) {
    if (above == nullptr) {
        clear();
        return;
    }
    const auto on_chain = [this](const Lineage* node) {
        return node->depth < chain_.size() && chain_[node->depth].get() == node;
    };
    if (on_chain(above) && chain_.size() == above->depth + 1) return;  // a sibling of the last folder
    // Up from `above` to the deepest node the chain shares with it...
    const Lineage* shared = above;
    std::size_t missing = 0;
    while (shared != nullptr && !on_chain(shared)) {
        shared = shared->up;
        ++missing;
    }
    // ...what lies below that is done with...
    const std::size_t keep = shared == nullptr ? 0 : shared->depth + 1;
    while (chain_.size() > keep) {
        ids_.erase(chain_.back().get()->id);
        chain_.pop_back();
    }
    // ...and the nodes from there down to `above` come in, in depth order.
    chain_.resize(keep + missing);
    std::size_t at = chain_.size();
    for (const Lineage* node = above; node != shared; node = node->up) {
        chain_[--at] = LineageRef(node);
        ids_.insert(node->id);
    }
}

void ChainSet::clear() {
    ids_.clear();
    // Shallow first is fine: each node keeps its own up alive, so none is freed early.
    chain_.clear();
}

}  // namespace korimba::walk
