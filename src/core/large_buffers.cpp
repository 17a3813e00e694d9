/*
 * Memory below kLargeBufferBytes comes from operator new; larger requests get anonymous mappings
 * rounded up to 2 MiB. Release must be given the same byte count, so it takes the same path.
 */
#include "core/large_buffers.h"

#include <sys/mman.h>

namespace kelvorin {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// 64 KiB rounds to 2 MiB; 2 MiB plus one byte rounds to 4 MiB.
std::size_t mapped_bytes(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* allocate_large_buffer(std::size_t bytes) {
    if (bytes < kLargeBufferBytes) return ::operator new(bytes);
    // This keeps the rounding in mapped_bytes from wrapping.
    if (bytes > static_cast<std::size_t>(-1) - kLargePage) throw std::bad_alloc();
    const std::size_t length = mapped_bytes(bytes);
    void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the mapping is ordinary memory.
    madvise(memory, length, MADV_HUGEPAGE);
#endif
    return memory;
}

void release_large_buffer(void* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) return;
    if (bytes < kLargeBufferBytes) {
        ::operator delete(memory);
        return;
    }
    // munmap needs the rounded length that mmap was given.
    munmap(memory, mapped_bytes(bytes));
}

}  // namespace kelvorin
