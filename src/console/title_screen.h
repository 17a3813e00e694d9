// The start-up title screen: program name, subtitle and version on a cleared
// screen, then one key (read as the editor reads keys), then a cleared screen.
#pragma once

#include "console/key_reader.h"
#include "console/screen.h"

namespace kelvorin::console {

// Draws the title texts on a cleared screen, cursor hidden.
void draw_title_screen(Screen& screen);
void show_title_screen(Screen& screen, KeyReader& keys);

}  // namespace kelvorin::console
