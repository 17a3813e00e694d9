/*
 * Shows the title screen in attribute 7, waits for one key, whose value is discarded, then clears
 * the screen.
 */
#include "console/title_screen.h"

#include <cstdlib>

#include "core/messages.h"

namespace kelvorin::console {

void draw_title_screen(Screen& screen) {
    screen.clear_screen(7);
    screen.put_text("K E L V O R I N", 7, 1, 31);
    screen.put_text("Mathematical Function Plotting Program", 7, 3, 20);
    // Shows the version number parsed from KELVORIN_VERSION_TEXT, rounded to one decimal.
    screen.put_text(format_text("Version %.1lf", std::atof(KELVORIN_VERSION_TEXT)), 7, 5, 33);
    screen.put_text("Press any key to proceed", 7, 23, 27);
    // Column 82 is off the grid, which hides the cursor.
    screen.set_cursor(24, 82);
}

void show_title_screen(Screen& screen, KeyReader& keys) {
    draw_title_screen(screen);
    keys.read_key();
    screen.clear_screen(7);
}

}  // namespace kelvorin::console
