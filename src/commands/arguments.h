// The standard argument kinds of the command language: switches, constant
// expressions and bounded integers. Each refusal shows one message and
// returns nothing; the caller then leaves its setting as it was. Texts are
// modifiable and NUL-terminated: the compiler upper-cases them in place.
#pragma once

#include <optional>

#include "commands/session.h"

namespace kelvorin {

// "ON"/"YE" give 1, "OF"/"NO" give 0; otherwise "Parameter should be ON or OFF".
std::optional<std::int16_t> switch_argument(Session& session, char* text);

// A constant expression (the text after it is ignored). Empty text yields
// nothing silently; a compile error shows the compiler's message; anything
// but one folded constant shows "Only a constant expression may be specified".
std::optional<double> constant_argument(Session& session, char* text);

// A constant expression in [low, high], compared unrounded and stored
// truncated toward zero.
std::optional<int> integer_argument(Session& session, char* text, int low, int high);

// Skips spaces and tabs.
char* skip_blanks(char* text);

}  // namespace kelvorin
