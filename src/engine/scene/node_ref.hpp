#pragma once

#include <memory>
#include <type_traits>

#include "engine/scene/node_handle.hpp"

namespace zorps {

// Weak handle to a node: resolves to nullptr once the node is destroyed. Keep one of these,
// never a raw pointer, across a frame or a coroutine wait.
template <typename T>
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    // Defined in node.hpp, where Node is complete.
    NodeRef(T* node);  // NOLINT(google-explicit-constructor)

    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    NodeRef(const NodeRef<U>& other) : _handle(other.handle()) {}  // NOLINT

    T* get() const {
        if (!_handle || !_handle->node) return nullptr;
        return static_cast<T*>(_handle->node);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool is_valid() const { return get() != nullptr; }
    void reset() { _handle.reset(); }
    const NodeHandlePtr& handle() const { return _handle; }

    bool operator==(const NodeRef& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    NodeHandlePtr _handle;
};

}  // namespace zorps
