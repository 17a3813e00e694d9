// Putting the terminal back the way the user had it on every way out that
// bypasses the normal close: a fatal signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) and std::exit. The handler
// restores the saved termios and writes the terminal's reset text, removes
// the program's temporary files, then the signal is raised again with its
// default action.
//
// arm_terminal_restore records what to restore and installs the handlers;
// disarm_terminal_restore (after a normal close) turns it off again.
#pragma once

#include <termios.h>

#include <string_view>

namespace kelvorin::terminal {

void arm_terminal_restore(int tty_fd, const termios& saved, std::string_view reset_text);
void disarm_terminal_restore();
// Restores now if armed (async-signal-safe); then disarms.
void restore_terminal_now();

}  // namespace kelvorin::terminal
