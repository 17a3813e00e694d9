// Heap set-up for a short run that touches a few megabytes of fresh memory
// (one batch plot): every block up to 32 MiB is served from the one
// contiguous heap, up to 64 MiB of freed memory stays in it, and the first
// 32 MiB of heap from the next 2 MiB boundary on ask the kernel for
// transparent huge pages. Fresh memory then costs one page fault per 2 MiB
// instead of one per 4 KiB, and on a virtual machine a fault costs
// microseconds. Nothing changes where the heap is not glibc's own
// (sanitizer builds), where the data or address-space limit is under
// 512 MiB, or where the kernel declines; allocation behaves the same either
// way apart from speed and memory kept.
#pragma once

namespace kelvorin::platform {

class LargePageHeap {
public:
    LargePageHeap();
    ~LargePageHeap();
    LargePageHeap(const LargePageHeap&) = delete;
    LargePageHeap& operator=(const LargePageHeap&) = delete;

private:
    // Never touched: holds the heap below the 2 MiB boundary so that later
    // allocations start above it.
    void* spacer_ = nullptr;
};

}  // namespace kelvorin::platform
