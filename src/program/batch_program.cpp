#include "program/batch_program.h"

#include <cstdio>
#include <memory>

#include "commands/batch_io.h"
#include "commands/command_loop.h"
#include "commands/session.h"
#include "program/session_pictures.h"

namespace kelvorin::program {

// Batch mode: the exit status is 1 once any command showed an error, even
// when the run ended through EXIT.
int run_batch_program(const ProgramOptions& options) {
    StreamMessages messages(stderr, options.quiet);
    NoKeyboard keyboard;
    SystemClock clock;
    StreamTextOutput output(stdout);
    BatchConsole console(stdin);
    SessionPictures pictures(options);
    const auto session = std::make_unique<Session>(messages, keyboard, clock, output);
    session->attach_console(console);
    pictures.attach(*session);
    messages.follow_origin(session->command_origin);
    messages.send_answers_to(output);
    const int status = run_program(*session, options.command_file, false);
    // Text that never reached standard output fails the run.
    const bool delivered = output.flush() && !output.ever_failed();
    return status == 0 && (!delivered || messages.error_shown()) ? 1 : status;
}

}  // namespace kelvorin::program
