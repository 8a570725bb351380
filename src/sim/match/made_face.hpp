#pragma once

#include <functional>
#include <utility>

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class MatchController;

// A face of the match's players and companions (its view, the computer opponent, the link to
// other machines, a mode's companion): a node under the match that a layer above the rules core
// makes through the maker it registers once at start-up. The core holds only the face and
// forgets it when the node is gone.
template <class Face>
class MadeFace {
public:
    using Maker = std::function<Face*(MatchController&)>;
    static void set_maker(Maker maker) { _maker() = std::move(maker); }

    // Made once; nothing when no maker is registered, it made nothing, or not a node.
    void make(MatchController& match) {
        if (get() != nullptr || !_maker()) return;
        take(_maker()(match));
    }
    void take(Face* face) {
        _node = dynamic_cast<Node*>(face);
        _face = _node.get() != nullptr ? face : nullptr;
    }
    Face* get() const { return _node.get() != nullptr ? _face : nullptr; }
    Node* node() const { return get() != nullptr ? _node.get() : nullptr; }

private:
    static Maker& _maker() {
        static Maker maker;
        return maker;
    }
    NodeRef<Node> _node;
    Face* _face = nullptr;
};

}  // namespace zorps
