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

namespace kelvorin::platform {

void map_program_pages();

}  // namespace kelvorin::platform
