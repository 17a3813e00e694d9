// Mapping in one step what a short run would fault in a page at a time:
// the code and read-only data of the program and of every library loaded
// with it (pages already in the page cache), and the next 96 KiB of the
// stack. On a virtual machine each page fault can cost 10-20 us, while
// mapping pages in bulk costs about 1 us a page; a batch plot otherwise
// takes some fifty such faults after start-up. Needs Linux 5.14
// (MADV_POPULATE_READ and MADV_POPULATE_WRITE); elsewhere, or where the
// kernel declines, nothing changes but the speed. The statically linked
// program on x86-64 does this already at its entry (src/program_entry.cpp),
// before the C library's start-up, and does not call this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvorin::platform {

void map_program_pages();

// What both ways share; nothing here calls the C library, so the entry
// code may use it before the library is set up.
// madvise advice values (Linux 5.14), for C libraries older than the call.
inline constexpr int kPopulateRead = 22;   // MADV_POPULATE_READ
inline constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE
// The stack a batch plot reaches below main, with room to spare; the
// kernel's first stack mapping is 128 KiB or more.
inline constexpr std::size_t kProgramStackBytes = std::size_t{96} << 10;

// The whole pages, [start, end), that hold size bytes from address; page
// is a power of two.
struct PageSpan {
    std::uintptr_t start, end;
};
constexpr PageSpan page_span(std::uintptr_t address, std::uintptr_t size, std::uintptr_t page) {
    return {address & ~(page - 1), (address + size + page - 1) & ~(page - 1)};
}

}  // namespace kelvorin::platform
