// The terminal and the signals that reach the console.
//
// Every way out that bypasses the normal close gives the terminal back the
// way the user had it: every terminating signal that can be caught
// (core/terminating_signals.h) and std::exit. The handler ends any picture
// sequence left unfinished, writes the terminal's reset text, restores the
// saved termios, removes the program's temporary files, then the signal is
// raised again with its default action. A signal the user had ignored
// (nohup) stays ignored.
//
// Three signals leave the program running instead:
//   Ctrl-C (SIGINT)  while command files run (set_interrupt_stops_files),
//                    is only noted, for the command loop to stop the files;
//                    otherwise it ends the program as above.
//   Ctrl-Z (SIGTSTP) gives the terminal back before the program stops and
//                    takes its modes again when it continues (fg); the
//                    keyboard then draws the screen again (take_resumed).
//   SIGWINCH         is caught here, not by curses, so that the program
//                    decides the size curses works with (take_resized).
//
// arm_terminal_restore records what to restore and installs the handlers;
// disarm_terminal_restore (after a normal close) puts back the handlers
// that were there before. watch_resizes must be called before curses
// starts, or curses installs a resize handler of its own.
#pragma once

#include <termios.h>

#include <string_view>

namespace kelvorin::terminal {

void arm_terminal_restore(int tty_fd, const termios& saved, std::string_view reset_text);
void disarm_terminal_restore();
// Restores now if armed (async-signal-safe); then disarms.
void restore_terminal_now();

// With on, Ctrl-C stops the command files in progress instead of the
// program. A blocking read it interrupts returns EINTR.
void set_interrupt_stops_files(bool on);
// Whether Ctrl-C was pressed since the last take_interrupt().
bool interrupt_pending();
bool take_interrupt();

// True once after the program continued from Ctrl-Z.
bool take_resumed();

void watch_resizes();
// True once after the terminal's size changed.
bool take_resized();

}  // namespace kelvorin::terminal
