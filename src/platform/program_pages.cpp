#include "platform/program_pages.h"

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelvorin::platform {

#if defined(__linux__)

namespace {

// From <linux/mman.h>, for C libraries older than the call.
#ifndef MADV_POPULATE_READ
constexpr int MADV_POPULATE_READ = 22;
#endif
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// The stack a batch plot reaches below main, with room to spare; the
// kernel's first stack mapping is 128 KiB or more.
constexpr std::size_t kStackBytes = std::size_t{96} << 10;

int map_read_only_segments(struct dl_phdr_info* object, std::size_t, void*) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
        const std::uintptr_t start = (object->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = (object->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
    }
    return 0;  // on to the next object
}

}  // namespace

void map_program_pages() {
    dl_iterate_phdr(map_read_only_segments, nullptr);
    // The pages below this frame, where the run's deeper calls will put
    // theirs. A range reaching below the stack's mapping is declined whole.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    volatile char here = 0;
    const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(&here) & ~(page - 1);
    madvise(reinterpret_cast<void*>(top - kStackBytes), kStackBytes, MADV_POPULATE_WRITE);
}

#else

void map_program_pages() {}

#endif

}  // namespace kelvorin::platform
