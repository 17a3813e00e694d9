#include "platform/program_pages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kelvorin::platform {

namespace {

// The program's read-only loaded segments (code, constants); writable ones
// are left to copy on first write.
int populate_read_only_segments(struct dl_phdr_info* info, size_t, void* done) {
    // The first object listed is the program itself.
    if (*static_cast<bool*>(done)) return 1;
    *static_cast<bool*>(done) = true;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
        const std::uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
#ifdef MADV_POPULATE_READ
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#endif
    }
    return 1;
}

}  // namespace

void map_program_pages() {
    bool done = false;
    dl_iterate_phdr(populate_read_only_segments, &done);
}

}  // namespace kelvorin::platform
