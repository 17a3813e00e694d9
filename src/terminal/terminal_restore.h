// Putting the terminal back the way the user had it on every way out that
// bypasses the normal close: every terminating signal that can be caught
// (core/terminating_signals.h) and std::exit. The handler ends any picture
// sequence left unfinished, writes the terminal's reset text, restores the
// saved termios, removes the program's temporary files, then the signal is
// raised again with its default action. A signal the user had ignored
// (nohup) stays ignored.
//
// arm_terminal_restore records what to restore and installs the handlers;
// disarm_terminal_restore (after a normal close) puts back the handlers
// that were there before.
#pragma once

#include <termios.h>

#include <string_view>

namespace kelvorin::terminal {

void arm_terminal_restore(int tty_fd, const termios& saved, std::string_view reset_text);
void disarm_terminal_restore();
// Restores now if armed (async-signal-safe); then disarms.
void restore_terminal_now();

}  // namespace kelvorin::terminal
