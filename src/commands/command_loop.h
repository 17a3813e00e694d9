// The program's start-up and its command loop. The loop takes one physical
// line at a time from the top command file or, at depth 0, from the console
// editor; cuts comments at "!", joins lines that end in "-" (up to 203
// characters, also across the end of a command file), splits off the
// upper-cased keyword and calls the dispatcher. Editor events (function keys)
// are handled here. The loop returns the exit status once the program ends.
#pragma once

#include <optional>
#include <string>

#include "commands/session.h"

namespace kelvorin {

inline constexpr std::size_t kMaxJoinedLine = 203;
inline constexpr std::size_t kMaxKeyword = 79;

// The keyword and argument of a joined line. The argument points into line.
struct SplitLine {
    std::string keyword;
    char* argument;
};
SplitLine split_command_line(char* line);

// Cuts the comment and the trailing spaces of one physical line; returns true
// when the line ends in the continuation mark (which is removed). When the
// piece starts a command, "DATA -" is complete: its dash names standard input.
bool trim_physical_line(std::string& piece, bool starts_command = false);

// One editor event (Escape, F1 to F12).
void handle_event(Session& session, int code);

// The loop; returns the exit status.
int run_command_loop(Session& session);

// Start-up, then the loop: the command file named on the command line (if
// any) or the title screen, the console, the three start-up messages about
// keys (left out when there are no keys: key_hints false), then KELVORIN.INI
// pushed on top so it runs first.
int run_program(Session& session, const std::optional<std::string>& command_file, bool key_hints = true);

}  // namespace kelvorin
