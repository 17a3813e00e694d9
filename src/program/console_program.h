// The interactive program: the full-screen console on the user's terminal.
//
// run_console_program builds the terminal, its keyboard, the clock, the
// console's message lines and text output, the console itself and the
// Session, runs start-up and the command loop, and gives the terminal back
// on every way out (EXIT, Escape, F7, input gone, an exception, and through
// terminal_restore.h a fatal signal or std::exit). It returns the exit
// status: 0 for the normal ends, 1 when there is no terminal or memory ran
// out ("Insufficient memory available" on standard output), 2 when TERM names
// no terminal that can place the cursor (one line on standard error; the
// terminal is not touched).
//
// Plots are shown through the terminal presenter (smooth images at the
// terminal's size where the terminal has them, else text cells), which
// leaves curses for the picture and comes back through the terminal; with
// options.live, the current plot is kept beside the console where the
// terminal has room. attach, when given,
// runs once the session exists and before start-up, for anything more the
// caller wants to wire to the session or the terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/session.h"
#include "plot/palette.h"
#include "console/full_screen_console.h"
#include "terminal/terminal_screen.h"
#include "terminal/tty_keyboard.h"

namespace kelvorin::program {

using terminal::TerminalScreen;
using terminal::TtyKeyboard;

struct ConsoleDevices {
    TerminalScreen& terminal;
    TtyKeyboard& keyboard;
    console::FullScreenConsole& console;
};

struct ConsoleProgramOptions {
    std::optional<std::string> command_file;
    std::function<void(Session&, ConsoleDevices&)> attach;
    // Show the 640 x 480 graphics screen instead of the plot drawn for the
    // terminal.
    bool classic = false;
    // The current plot beside the console when the terminal has room (live_view.h).
    bool live = true;
    // The background plots are drawn on; unset: the terminal's own.
    std::optional<plot::Theme> theme;
};

int run_console_program(const ConsoleProgramOptions& options);

}  // namespace kelvorin::program
