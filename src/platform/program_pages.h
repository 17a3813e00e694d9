// Maps the program's own code and read-only data into the page tables in
// one system call, instead of one page fault at a time as the code first
// runs. A short batch run takes some sixty such faults otherwise, each
// costly on a virtual machine. The pages come from the page cache; a
// kernel without MADV_POPULATE_READ leaves things as they were.
#pragma once

namespace kelvorin::platform {

void map_program_pages();

}  // namespace kelvorin::platform
