#include "program/console_program.h"
#include "program/console_start.h"
#include "program/session_pictures.h"

namespace kelvorin::program {

int start_console(ProgramOptions& options, int, char**) {
    // Text on standard output would garble the console's screen on the same terminal.
    options.pictures.console_on_terminal = true;
    SessionPictures pictures(options);
    return run_console_program({options.command_file,
                                [&pictures](Session& session, ConsoleDevices&) { pictures.attach(session); },
                                options.pictures.classic, options.live, options.theme});
}

}  // namespace kelvorin::program
