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

int map_read_only_segments(struct dl_phdr_info* object, std::size_t, void*) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
        const PageSpan span = page_span(object->dlpi_addr + segment.p_vaddr, segment.p_memsz, page);
        madvise(reinterpret_cast<void*>(span.start), span.end - span.start, kPopulateRead);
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
    const std::uintptr_t top = page_span(reinterpret_cast<std::uintptr_t>(&here), 0, page).start;
    madvise(reinterpret_cast<void*>(top - kProgramStackBytes), kProgramStackBytes, kPopulateWrite);
}

#else

void map_program_pages() {}

#endif

}  // namespace kelvorin::platform
