#pragma once

#include <memory>

namespace zorps {

class Node;

// Shared liveness cell of one node: points at the node until it is destroyed, then null.
// Weak references and owner-bound callbacks hold this, never the node itself.
struct NodeHandle {
    Node* node = nullptr;
};

using NodeHandlePtr = std::shared_ptr<NodeHandle>;

}  // namespace zorps
