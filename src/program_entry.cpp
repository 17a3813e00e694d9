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
// about a quarter less time. Where the file is cached in small pages (after
// it was copied in small pieces, or read back from the disk) the mapping
// is the same with small pages, as before.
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

constexpr long kSysMadvise = 28;
constexpr long kSysMremap = 25;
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
            if (segment.p_offset + (end - span.start) <= file_end && extend_mapping(span, end)) span.end = end;
        }
        populate(span, writable ? kPopulateWrite : kPopulateRead);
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
