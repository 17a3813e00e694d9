#include "terminal/terminfo_text.h"

#include <curses.h>
#include <term.h>

namespace kelvorin::terminal {

std::string terminfo_text(const char* capability) {
    const char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

}  // namespace kelvorin::terminal
