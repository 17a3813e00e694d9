// kelvorin and kelvorin-console: read the command line, then run batch mode
// (--batch) on the standard streams or start the full-screen console. Both
// write the --png, --svg, --pdf and --text pictures of every plot.
#include <optional>

#include "program/batch_program.h"
#include "program/console_start.h"
#include "program/program_options.h"

int main(int argc, char** argv) {
    kelvorin::program::ProgramOptions options;
    if (const std::optional<int> done = kelvorin::program::parse_program_options(argc, argv, options)) return *done;
    if (options.batch) return kelvorin::program::run_batch_program(options);
    return kelvorin::program::start_console(options, argc, argv);
}
