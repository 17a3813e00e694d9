/*
 * Reads terminfo capabilities: a string capability as text, the scroll-region sequence filled in
 * for a row count, and whether TERM's type can address the cursor. The last loads a second
 * description with setupterm and then makes the earlier cur_term current again.
 */
#include "terminal/terminfo_text.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvorin::terminal {

std::string terminfo_text(const char* capability) {
    const char* value = tigetstr(capability);
    // tigetstr gives null for an absent capability and (char*)-1 for a name that is not a string
    // capability; both become "".
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

std::string scroll_region_text(int rows) {
    const std::string region = terminfo_text("csr");
    if (region.empty() || rows < 1) return {};
    // csr takes the top and bottom rows counted from 0: for 24 rows the parameters are 0 and 23.
    const char* text = tiparm(region.c_str(), 0, rows - 1);
    return text == nullptr ? std::string() : std::string(text);
}

CursorPlacing terminal_places_cursor() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') return CursorPlacing::unknown_type;
    // The description is loaded apart from the one curses will use and freed
    // again; the descriptor is only asked for its settings, never written.
    TERMINAL* const previous = cur_term;
    int found = 0;
    // found must be 1, meaning the type was found in the database; on failure the earlier
    // descriptor is made current again.
    if (setupterm(type, STDERR_FILENO, &found) != OK || found != 1) {
        set_curterm(previous);
        return CursorPlacing::unknown_type;
    }
    const char* const address = tigetstr("cup");
    const bool places = address != nullptr && address != reinterpret_cast<const char*>(-1) && *address != '\0' &&
                        tigetflag("hc") <= 0;
    del_curterm(cur_term);
    set_curterm(previous);
    return places ? CursorPlacing::can : CursorPlacing::cannot;
}

}  // namespace kelvorin::terminal
