// The kelvorin program's first instructions on x86-64 Linux, before the C
// library's own start-up: the program image (code, read-only data, data)
// and the top of the stack are mapped in one system call each, then the
// usual start (_start) runs as if entered directly. Before main, the C
// library's start-up and the libraries' constructors would otherwise touch
// some fifty pages one fault at a time; on a virtual machine each fault
// costs 10-20 us, while mapping in bulk costs about 1 us a page.
//
// The program is linked with its segments on 2 MiB boundaries, and the
// build writes the file in 2 MiB pieces, so that the kernel can keep it in
// the page cache as 2 MiB pages. The code and the read-only data are then
// each mapped to the end of their last 2 MiB (the file covers it, with
// padding and the start of the next segment, read-only), and the kernel
// maps each whole 2 MiB with one entry instead of 512: a batch plot took
// about a quarter less time. Where the file is cached in small pages (it
// was copied in small pieces, or dropped from the cache and read back, in
// small pages, at the program's first instruction), the large pages but the
// one this code runs from are dropped from the cache and read again, once,
// in large pages, which the kernel then keeps for the runs after.
//
// Nothing here may use the C library, thread-local storage or the stack
// protector (none of them is set up yet), nor read any read-only data: the
// first read of a range maps it, in small pages while the segment is not
// yet extended.
#if defined(__x86_64__) && defined(__linux__)

#include <elf.h>

#include "platform/program_pages.h"

namespace {

using kelvorin::platform::kPopulateRead;
using kelvorin::platform::kPopulateWrite;
using kelvorin::platform::PageSpan;
using kelvorin::platform::page_span;

constexpr long kSysRead = 0, kSysClose = 3, kSysMremap = 25, kSysMadvise = 28, kSysFadvise = 221, kSysOpenat = 257;
constexpr unsigned long kCurrentDirectory = static_cast<unsigned long>(-100);  // AT_FDCWD
constexpr long kDontNeed = 4, kHugePage = 14;  // MADV_DONTNEED (and POSIX_FADV_DONTNEED), MADV_HUGEPAGE
constexpr unsigned long kLargePage = 2ul << 20;

// A system call without the C library.
inline long system_call(long number, unsigned long a, unsigned long b, unsigned long c, unsigned long d = 0) {
    long result;
    register unsigned long fourth asm("r10") = d;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(a), "S"(b), "d"(c), "r"(fourth)
                 : "rcx", "r11", "memory");
    return result;
}

// A failed call (an older kernel) changes nothing but the speed.
inline void populate(PageSpan span, long advice) {
    system_call(kSysMadvise, span.start, span.end - span.start, static_cast<unsigned long>(advice));
}

// Extends the mapping of span to end, in place; whether it did.
inline bool extend_mapping(PageSpan span, unsigned long end) {
    if (end == span.end) return true;
    constexpr unsigned long kInPlace = 0;  // no MREMAP_MAYMOVE
    return system_call(kSysMremap, span.start, span.end - span.start, end - span.start, kInPlace) ==
           static_cast<long>(span.start);
}

// Opens a file read-only; the descriptor, or a negative error. The path
// is put together on the stack from its 8-byte words: a literal would be
// read-only data, which may not be read yet.
template <int N>
__attribute__((always_inline)) inline long open_read_only(const unsigned long (&words)[N]) {
    volatile unsigned long path[N];
    for (int i = 0; i < N; ++i) path[i] = words[i];
    return system_call(kSysOpenat, kCurrentDirectory, reinterpret_cast<unsigned long>(path), 0);
}

// The kilobytes of file pages this process maps in large pages (the
// "FilePmdMapped" of /proc/self/smaps_rollup); -1 when it cannot be read.
__attribute__((always_inline)) inline long file_large_page_kib() {
    const long fd = open_read_only({0x65732f636f72702f, 0x7370616d732f666c, 0x70756c6c6f725f});  // /proc/self/smaps_rollup
    if (fd < 0) return -1;
    char text[4096];
    const long size = system_call(kSysRead, static_cast<unsigned long>(fd), reinterpret_cast<unsigned long>(text),
                                  sizeof text - 16);
    system_call(kSysClose, static_cast<unsigned long>(fd), 0, 0);
    for (long at = 0; at + 14 <= size; ++at) {
        unsigned long first, second;
        __builtin_memcpy(&first, text + at, 8);
        __builtin_memcpy(&second, text + at + 8, 8);
        if (first != 0x4d646d50656c6946 || (second & 0xffffffffffff) != 0x3a6465707061) continue;  // FilePmdMapped:
        long value = 0;
        for (at += 14; at < size && text[at] == ' '; ++at) {
        }
        for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + (text[at] - '0');
        return value;
    }
    return -1;
}

// A large page of the program file mapped read-only at address.
struct LargePage {
    unsigned long address, file_offset;
};

// Drops the pages' small copies from the page cache and maps them again,
// which reads them back in large pages. The kernel keeps them so for the
// runs after this one. Pages another process maps stay as they are.
__attribute__((always_inline)) inline void read_again_in_large_pages(const LargePage* pages, int count) {
    const long fd = open_read_only({0x65732f636f72702f, 0x6578652f666c});  // /proc/self/exe
    if (fd < 0) return;
    for (int i = 0; i < count; ++i) {
        const PageSpan span{pages[i].address, pages[i].address + kLargePage};
        system_call(kSysMadvise, span.start, kLargePage, kDontNeed);
        system_call(kSysFadvise, static_cast<unsigned long>(fd), pages[i].file_offset, kLargePage, kDontNeed);
        system_call(kSysMadvise, span.start, kLargePage, kHugePage);
        populate(span, kPopulateRead);
    }
    system_call(kSysClose, static_cast<unsigned long>(fd), 0, 0);
}

}  // namespace

// stack: the process's first stack, argc then argv, the environment and
// the auxiliary vector.
extern "C" __attribute__((used, no_stack_protector)) void kelvorin_map_program_image(unsigned long* stack) {
    unsigned long* at = stack + 1 + stack[0] + 1;  // past argc, argv and its null
    while (*at != 0) ++at;                         // past the environment
    ++at;
    const Elf64_Phdr* headers = nullptr;
    unsigned long count = 0, page = 4096;
    for (; at[0] != AT_NULL; at += 2) {
        if (at[0] == AT_PHDR) headers = reinterpret_cast<const Elf64_Phdr*>(at[1]);
        if (at[0] == AT_PHNUM) count = at[1];
        if (at[0] == AT_PAGESZ) page = at[1];
    }
    if (headers == nullptr) return;
    // Where the image was loaded against where it was linked.
    unsigned long bias = 0;
    for (unsigned long i = 0; i < count; ++i)
        if (headers[i].p_type == PT_PHDR) bias = reinterpret_cast<unsigned long>(headers) - headers[i].p_vaddr;
    // How far the file goes, at least: to the end of its last segment.
    unsigned long file_end = 0;
    for (unsigned long i = 0; i < count; ++i)
        if (headers[i].p_type == PT_LOAD && headers[i].p_offset + headers[i].p_filesz > file_end)
            file_end = headers[i].p_offset + headers[i].p_filesz;
    // The large pages mapped, but for the one this code runs from.
    const unsigned long here = reinterpret_cast<unsigned long>(&kelvorin_map_program_image) & ~(kLargePage - 1);
    LargePage large_pages[8];
    int large_count = 0;
    for (unsigned long i = 0; i < count; ++i) {
        const Elf64_Phdr& segment = headers[i];
        if (segment.p_type != PT_LOAD) continue;
        PageSpan span = page_span(bias + segment.p_vaddr, segment.p_memsz, page);
        const bool writable = (segment.p_flags & PF_W) != 0;
        // A read-only segment that starts on a large page, in memory and
        // in the file, and is at least half of one long.
        const bool large = !writable && span.start % kLargePage == 0 && segment.p_offset % kLargePage == 0 &&
                           segment.p_memsz >= kLargePage / 2;
        if (large) {
            const unsigned long end = page_span(span.end, 0, kLargePage).end;
            if (segment.p_offset + (end - span.start) <= file_end && extend_mapping(span, end)) {
                span.end = end;
                for (unsigned long address = span.start; address < end && large_count < 8; address += kLargePage)
                    if (address != here)
                        large_pages[large_count++] = {address, segment.p_offset + (address - span.start)};
            }
        }
        populate(span, writable ? kPopulateWrite : kPopulateRead);
    }
    // The file cached in small pages (it was copied in small pieces, or
    // dropped from the cache and read back at the first fault): those
    // pages are read again, once, in large pages. Unless the page this code
    // runs from is the only one left in small pages.
    if (large_count > 0) {
        const long kib = file_large_page_kib();
        if (kib >= 0 && kib * 1024 < static_cast<long>(large_count * kLargePage))
            read_again_in_large_pages(large_pages, large_count);
    }
    const unsigned long top = page_span(reinterpret_cast<unsigned long>(stack), 0, page).start;
    populate({top - kelvorin::platform::kProgramStackBytes, top}, kPopulateWrite);
}

// The entry point: keeps the stack pointer and rdx (a function for atexit,
// from the kernel) for _start, which it then enters.
asm(R"(
    .text
    .globl kelvorin_entry
    .type kelvorin_entry, @function
kelvorin_entry:
    mov %rsp, %r13
    mov %rdx, %r12
    mov %rsp, %rdi
    and $-16, %rsp
    call kelvorin_map_program_image
    mov %r13, %rsp
    mov %r12, %rdx
    jmp _start
    .size kelvorin_entry, .-kelvorin_entry
)");

#endif
