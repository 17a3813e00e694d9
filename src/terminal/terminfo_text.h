// One terminfo string capability of the current terminal (e.g. "sgr0",
// "smcup"), or "" when the terminal has none; and whether the terminal type
// named by TERM can be used full-screen. Kept apart because <term.h> defines
// a macro for every capability name.
#pragma once

#include <string>

namespace kelvorin::terminal {

std::string terminfo_text(const char* capability);

// The text that makes rows 0 to rows - 1 the terminal's scrolling region
// (the whole screen of that many rows), or "" when the terminal has none.
std::string scroll_region_text(int rows);

// Whether the terminal type named by TERM can move the cursor to any place on
// the screen: unknown for TERM unset or empty or a type terminfo does not
// describe; cannot for types without cursor addressing ("dumb", a printing
// terminal). Only reads the terminfo database: nothing is written to any
// terminal, and curses is not started.
enum class CursorPlacing { can, cannot, unknown_type };
CursorPlacing terminal_places_cursor();

}  // namespace kelvorin::terminal
