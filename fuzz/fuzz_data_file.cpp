// Fuzzes the data-file reader: the input is the file that DATA reads. The
// points it keeps are then listed (TAB) and plotted, so that whatever values
// pass the reader meet the scaling and the labels.
#include <cstdint>
#include <string>

#include "commands/data_file.h"
#include "commands/dispatcher.h"
#include "session_fixture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvorin::fuzz::settle_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvorin::fuzz::clear_scratch_directory();
    kelvorin::fuzz::put_scratch_file("POINTS.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
    kelvorin::fuzz::FuzzSession fuzz(nullptr);
    std::string name = "POINTS";
    kelvorin::read_data_file(fuzz.session, name.data());
    std::string empty;
    kelvorin::dispatch_command(fuzz.session, "TAB", "TAB", empty.data());
    kelvorin::dispatch_command(fuzz.session, "PLOT", "PLOT", empty.data());
    return 0;
}
