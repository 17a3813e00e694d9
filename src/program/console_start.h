// Starting the full-screen console once the command line is read.
//
// The console lives in a program of its own, kelvorin-console, which links
// the terminal's libraries (curses, chafa with GLib); kelvorin runs batch
// mode itself without loading them and starts kelvorin-console in its place
// (the same process, the same arguments) for the console
// (console_start_exec.cpp). kelvorin-console runs the console itself
// (console_start_here.cpp). Each program links one of the two.
#pragma once

#include "program/program_options.h"

namespace kelvorin::program {

// Runs the console with these options, read from argv; the exit status.
int start_console(ProgramOptions& options, int argc, char** argv);

}  // namespace kelvorin::program
