// Fuzzes command lines through a whole batch session: the input is what
// standard input would hold. Each input starts from an empty scratch
// directory holding one data file, so DATA, SAVE and DO meet real files.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "commands/command_loop.h"
#include "session_fixture.h"

namespace {

constexpr std::string_view kDataFile =
    "0.0 1.02\n0.5 1.61\n1.0 2.74\n1.5 4.43\n2.0 7.46\n2.5 12.10\n3.0 20.31\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvorin::fuzz::settle_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvorin::fuzz::clear_scratch_directory();
    kelvorin::fuzz::put_scratch_file("MEASURE.DAT", kDataFile);
    // fmemopen refuses an empty buffer: an empty input is one empty line.
    static char empty_line[] = "\n";
    std::FILE* input = size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "r") : fmemopen(empty_line, 1, "r");
    if (input == nullptr) return 0;
    {
        kelvorin::fuzz::FuzzSession fuzz(input);
        kelvorin::run_program(fuzz.session, std::nullopt);
    }
    std::fclose(input);
    return 0;
}
