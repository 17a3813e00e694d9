// One terminfo string capability of the current terminal (e.g. "sgr0",
// "smcup"), or "" when the terminal has none. Kept apart because <term.h>
// defines a macro for every capability name.
#pragma once

#include <string>

namespace kelvorin::terminal {

std::string terminfo_text(const char* capability);

}  // namespace kelvorin::terminal
