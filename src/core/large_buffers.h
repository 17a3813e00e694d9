// Memory for the few big buffers of a plot: the recorded picture's steps,
// the computed points and the prepared drawing. A
// buffer of at least kLargeBufferBytes gets a mapping of its own, rounded
// up to whole large pages (2 MiB) and asked for in large pages; where the
// system gives them, the buffer is ready after one page fault instead of
// one for every 4 KiB first touched, which on a virtual machine costs
// several microseconds each. Where it does not, the mapping behaves like
// any other memory. Smaller buffers come from operator new.
#pragma once

#include <cstddef>
#include <new>

namespace kelvorin {

inline constexpr std::size_t kLargeBufferBytes = std::size_t{64} << 10;

// Fresh memory of at least bytes; a large buffer's is zero. Throws
// std::bad_alloc when there is none.
void* allocate_large_buffer(std::size_t bytes);
// Gives back what allocate_large_buffer(bytes) gave, with the same bytes.
void release_large_buffer(void* memory, std::size_t bytes) noexcept;

// A standard allocator over those two, for std::vector and its kin.
template <class T>
struct LargeBufferAllocator {
    using value_type = T;
    LargeBufferAllocator() = default;
    template <class U>
    constexpr LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_large_buffer(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { release_large_buffer(memory, count * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace kelvorin
