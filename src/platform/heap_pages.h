// Heap set-up for a short run that touches a few megabytes of fresh memory
// (one batch plot): every allocation is served from the one contiguous heap,
// freed memory is kept until exit, and the heap from the next 2 MiB boundary
// on asks the kernel for transparent huge pages. Fresh memory then costs one
// page fault per 2 MiB instead of one per 4 KiB, and on a virtual machine a
// fault costs microseconds. Nothing changes where the heap is not glibc's
// own (sanitizer builds) or the kernel declines; allocation behaves the same
// either way apart from speed and memory kept.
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
