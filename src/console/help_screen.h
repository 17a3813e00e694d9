// The help screens: the menu loop and the one- and two-column page layouts.
//
// show_page and show_page_two_columns clear the screen to color_help, place
// the title and footer centred in color_help_head and the body in color_help
// on the rows the page's length gives, hide the cursor and return the next
// key. show_help runs the menu until Enter or Escape (or the input ends).
#pragma once

#include "curve/plot_settings.h"
#include "console/help_texts.h"
#include "console/key_reader.h"
#include "console/screen.h"

namespace kelvorin::console {

// Layout only (no key read), for the two routines below and for tests.
void draw_page(Screen& screen, const HelpPage& page, const PlotSettings& settings);
void draw_page_two_columns(Screen& screen, const HelpPage& page, const PlotSettings& settings);

class HelpScreens {
public:
    HelpScreens(Screen& screen, KeyReader& keys, Bell& bell) : screen_(screen), keys_(keys), bell_(bell) {}

    void show_help(const PlotSettings& settings);
    int show_page(const HelpPage& page, const PlotSettings& settings);
    int show_page_two_columns(const HelpPage& page, const PlotSettings& settings);

private:
    Screen& screen_;
    KeyReader& keys_;
    Bell& bell_;
};

}  // namespace kelvorin::console
