#pragma once
// A byte buffer whose new elements are left uninitialised.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velkar {

// Leaves new elements uninitialised: a whole file is read over them at once,
// and clearing a large buffer first would cost as much again.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using FileBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

} // namespace velkar
