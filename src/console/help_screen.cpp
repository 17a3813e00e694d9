/*
 * Draws help pages onto the Screen and runs the help menu. The draw functions clear the screen,
 * centre the title and footer, place the body as a block around row 12, and park the cursor off
 * the grid. The show methods draw a page, then return one filtered key.
 */
#include "console/help_screen.h"

#include <algorithm>

#include "core/outside_world.h"

namespace kelvorin::console {
namespace {

// Keeps bits 0-6, the foreground and background fields of a Screen attribute, and clears bit 7.
std::uint8_t attr(std::int16_t colour) { return static_cast<std::uint8_t>(colour & 0x7F); }

// Start column that centres text on column 39; the 39-character page footer starts at column 20.
int centred(std::string_view text) { return 39 - static_cast<int>(text.size()) / 2; }

void hide_cursor(Screen& screen) { screen.set_cursor(25, 82); }

}  // namespace

void draw_page(Screen& screen, const HelpPage& page, const PlotSettings& settings) {
    const int n = static_cast<int>(page.body.size());
    screen.clear_screen(attr(settings.color_help));
    // A 14-line body gives top 5: title at row 2, body rows 5-18, footer at row 21.
    const int top = 12 - n / 2;
    screen.put_text(page.title, attr(settings.color_help_head), std::max(0, top - 3), centred(page.title));
    std::size_t longest = 0;
    for (auto line : page.body) longest = std::max(longest, line.size());
    const int column = 39 - static_cast<int>(longest) / 2;
    for (int i = 0; i < n; ++i) screen.put_text(page.body[i], attr(settings.color_help), top + i, column);
    screen.put_text(page.footer, attr(settings.color_help_head), std::min(24, top + n + 2), centred(page.footer));
    hide_cursor(screen);
}

void draw_page_two_columns(Screen& screen, const HelpPage& page, const PlotSettings& settings) {
    const int n = static_cast<int>(page.body.size());
    // The left column takes the first h lines. 31 commands give h 16 and top 4: left rows 4-19,
    // right rows 4-18 from column 39.
    const int h = (n + 1) / 2;
    const int top = 12 - h / 2;
    screen.clear_screen(attr(settings.color_help));
    screen.put_text(page.title, attr(settings.color_help_head), std::max(0, top - 3), centred(page.title));
    for (int i = 0; i < n; ++i) {
        const bool left = i < h;
        screen.put_text(page.body[i], attr(settings.color_help), top + (left ? i : i - h), left ? 0 : 39);
    }
    screen.put_text(page.footer, attr(settings.color_help_head), std::min(24, top + h + 2), centred(page.footer));
    hide_cursor(screen);
}

int HelpScreens::show_page(const HelpPage& page, const PlotSettings& settings) {
    draw_page(screen_, page, settings);
    return keys_.read_key();
}

int HelpScreens::show_page_two_columns(const HelpPage& page, const PlotSettings& settings) {
    draw_page_two_columns(screen_, page, settings);
    return keys_.read_key();
}

void HelpScreens::show_help(const PlotSettings& settings) {
    for (;;) {
        int key = show_page(help_menu(), settings);
        if (key == kKeyEnter || key == kKeyEscape || key == kKeyClosed) return;
        // Folds lower case to upper, so 'h' and 'H' both pick index 7.
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (key >= 'A' && key < 'A' + kHelpPageCount) {
            const HelpPage& page = help_page(key - 'A');
            const int closing = page.two_columns ? show_page_two_columns(page, settings) : show_page(page, settings);
            if (closing == kKeyClosed) return;
            continue;
        }
        bell_.beep();
    }
}

}  // namespace kelvorin::console
