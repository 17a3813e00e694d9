// kelvorin: reads the command line, then runs batch mode (--batch) on the
// standard streams or the full-screen console on the terminal. Both write
// the --png, --svg, --pdf and --text pictures of every plot.
#include <optional>

#include "program/batch_program.h"
#include "program/console_program.h"
#include "program/program_options.h"
#include "program/session_pictures.h"

namespace {

int run_console(kelvorin::program::ProgramOptions& options) {
    using namespace kelvorin::program;
    // Text on standard output would garble the console's screen on the same terminal.
    options.pictures.console_on_terminal = true;
    SessionPictures pictures(options);
    return run_console_program({options.command_file,
                                [&pictures](kelvorin::Session& session, ConsoleDevices&) { pictures.attach(session); },
                                options.pictures.classic, options.live, options.theme});
}

}  // namespace

int main(int argc, char** argv) {
    kelvorin::program::ProgramOptions options;
    if (const std::optional<int> done = kelvorin::program::parse_program_options(argc, argv, options)) return *done;
    if (options.batch) return kelvorin::program::run_batch_program(options);
    return run_console(options);
}
