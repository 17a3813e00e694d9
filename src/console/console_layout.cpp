/*
 * Draws the fixed console frame cell by cell on the Screen grid and sets the start-up console
 * colours. draw_console puts the border, title and key line in the border and head colours. It
 * then clears the message lines to color_message and leaves the editor rows 3-19 alone, apart from
 * their side bars.
 */
#include "console/console_layout.h"

namespace kelvorin::console {
namespace {

// Only the low seven bits of a colour are passed to the screen.
std::uint8_t attr(std::int16_t colour) { return static_cast<std::uint8_t>(colour & 0x7F); }

void separator(Screen& screen, int row, std::uint8_t a) {
    screen.put_char(kSeparatorLeft, a, row, 0);
    // Every separator and the bottom border span columns 1-78 between end pieces at columns 0 and
    // 79.
    for (int c = 1; c <= 78; ++c) screen.put_char(kHorizontal, a, row, c);
    screen.put_char(kSeparatorRight, a, row, 79);
}

void sides(Screen& screen, int first, int last, std::uint8_t a) {
    for (int r = first; r <= last; ++r) {
        screen.put_char(kVertical, a, r, 0);
        screen.put_char(kVertical, a, r, 79);
    }
}

}  // namespace

void init_console_colors(PlotSettings& settings, bool monochrome) {
    if (monochrome) {
        // A monochrome terminal gets 7 for all six colours; otherwise three of them keep 7 and the
        // rest get their own values.
        settings.color_border = settings.color_head = settings.color_edit = 7;
        settings.color_message = settings.color_help = settings.color_help_head = 7;
        return;
    }
    settings.color_head = 3;
    settings.color_message = 2;
    settings.color_help_head = 5;
    settings.color_border = settings.color_edit = settings.color_help = 7;
}

void draw_console(Screen& screen, const PlotSettings& settings) {
    const std::uint8_t border = attr(settings.color_border);
    const std::uint8_t head = attr(settings.color_head);

    screen.put_char(kCornerTopLeft, border, 0, 0);
    // The ten title characters fill columns 35-44, between the two border runs.
    for (int c = 1; c <= 34; ++c) screen.put_char(kHorizontal, border, 0, c);
    screen.put_text(kFrameTitle, head, 0, 35);
    for (int c = 45; c <= 78; ++c) screen.put_char(kHorizontal, border, 0, c);
    screen.put_char(kCornerTopRight, border, 0, 79);
    sides(screen, 1, 1, border);
    separator(screen, 2, border);
    sides(screen, kEditorTop, kEditorBottom, border);
    separator(screen, 20, border);
    sides(screen, kMessageTop, kMessageBottom, border);
    screen.put_char(kCornerBottomLeft, border, 24, 0);
    for (int c = 1; c <= 78; ++c) screen.put_char(kHorizontal, border, 24, c);
    screen.put_char(kCornerBottomRight, border, 24, 79);

    // Row 1 is cleared to the head colour first, so the key line at column 3 sits on a filled row.
    screen.scroll_window_up(1, 1, 1, 78, 0, head);
    screen.put_text(kKeyLine, head, 1, 3);
    screen.scroll_window_up(kMessageTop, kMessageBottom, kMessageLeft, kMessageRight, 0,
                            attr(settings.color_message));
}

}  // namespace kelvorin::console
