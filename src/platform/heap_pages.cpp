#include "platform/heap_pages.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KELVORIN_OWN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KELVORIN_OWN_HEAP 0
#endif
#endif
#if !defined(KELVORIN_OWN_HEAP) && defined(__GLIBC__)
#define KELVORIN_OWN_HEAP 1
#endif
#if !defined(KELVORIN_OWN_HEAP)
#define KELVORIN_OWN_HEAP 0
#endif

namespace kelvorin::platform {

#if KELVORIN_OWN_HEAP

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Heap address space taken at once: virtual only until touched.
constexpr int kTopPad = 32 << 20;
// glibc's largest threshold for serving a block by its own mapping.
constexpr int kMostHeapBlock = 32 << 20;
// A block larger than any freed one at start-up, so that it comes from the
// top of the heap; it shows where the unused heap begins.
constexpr std::size_t kProbeBytes = 256 << 10;
// glibc's own step for growing the heap.
constexpr int kUsualTopPad = 128 << 10;
// Below this data or address-space limit the reserve is not taken.
constexpr rlim_t kSmallestLimit = rlim_t{512} << 20;

// Whether the data and address-space limits leave the reserve ample room.
bool limits_allow_reserve() {
    for (const int resource : {RLIMIT_DATA, RLIMIT_AS}) {
        struct rlimit limit {};
        if (getrlimit(resource, &limit) != 0) return false;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kSmallestLimit) return false;
    }
    return true;
}

}  // namespace

LargePageHeap::LargePageHeap() {
    if (!limits_allow_reserve()) return;
    if (mallopt(M_MMAP_THRESHOLD, kMostHeapBlock) == 0 || mallopt(M_TRIM_THRESHOLD, kMostHeapBlock * 2) == 0 ||
        mallopt(M_TOP_PAD, kTopPad) == 0)
        return;
    // The probe comes from the top of the heap, which grows by kTopPad for
    // it; its chunk header lies two words below it. Later growth goes by
    // the usual steps again.
    void* probe = std::malloc(kProbeBytes);
    mallopt(M_TOP_PAD, kUsualTopPad);
    if (probe == nullptr) return;
    const auto top_start = reinterpret_cast<std::uintptr_t>(probe) - 2 * sizeof(std::size_t);
    // The heap's new top, just after the probe, has had its header written:
    // the boundary lies above that.
    const std::uintptr_t top_after_probe = reinterpret_cast<std::uintptr_t>(probe) + kProbeBytes + 64;
    const std::uintptr_t boundary = (top_after_probe + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t heap_end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kLargePage - 1);
    // Advised before anything is written above the boundary: a 2 MiB range
    // that already has a small page keeps small pages.
    if (boundary < heap_end) madvise(reinterpret_cast<void*>(boundary), heap_end - boundary, MADV_HUGEPAGE);
    std::free(probe);
    // A chunk of boundary - top_start bytes, never touched, ends on the
    // boundary, so the allocations after it start above it.
    if (boundary - top_start >= 4 * sizeof(std::size_t))
        spacer_ = std::malloc(boundary - top_start - sizeof(std::size_t));
}

LargePageHeap::~LargePageHeap() { std::free(spacer_); }

#else

LargePageHeap::LargePageHeap() = default;
LargePageHeap::~LargePageHeap() = default;

#endif

}  // namespace kelvorin::platform
