/*
 * Tests the console's fixed screen layout on the virtual Screen: the frame, header and key line,
 * the message rows, and the colours each part starts with or takes after a redraw. Further tests
 * cover init_console_colors in colour and monochrome, the title screen and its wait for a key, and
 * the Screen's own clipping and window scrolling. Frame cells are checked as code page 437 values,
 * with cp437_to_unicode giving the Unicode character each is drawn as.
 */
#include <gtest/gtest.h>

#include "console/console_layout.h"
#include "core/cp437.h"
#include "console/key_reader.h"
#include "console/title_screen.h"
#include "console_fixture.h"

namespace kelvorin::test {
namespace {

using console::Screen;

TEST(ConsoleLayout, FrameHeaderAndMessageAreaInTheirColours) {
    ConsoleFixture f;
    const Screen& s = f.screen;
    EXPECT_EQ(s.cell(0, 0).character, 0xDA);
    EXPECT_EQ(s.cell(0, 34).character, 0xC4);
    EXPECT_EQ(f.row(0).substr(35, 10), " Kelvorin ");
    EXPECT_EQ(s.cell(0, 45).character, 0xC4);
    EXPECT_EQ(s.cell(0, 79).character, 0xBF);
    EXPECT_EQ(s.cell(1, 0).character, 0xB3);
    EXPECT_EQ(f.row(1).substr(3, 72),
              "ESC=Exit   F1=Plot   F2=Print plot   F3=Help   F4=Reset   F5=Run example");
    // Rows 2 and 20 are dividers running across the whole width, with ends that join the side
    // borders.
    for (int row : {2, 20}) {
        EXPECT_EQ(s.cell(row, 0).character, 0xC3);
        EXPECT_EQ(s.cell(row, 40).character, 0xC4);
        EXPECT_EQ(s.cell(row, 79).character, 0xB4);
    }
    for (int row : {3, 19, 21, 23}) {
        EXPECT_EQ(s.cell(row, 0).character, 0xB3);
        EXPECT_EQ(s.cell(row, 79).character, 0xB3);
    }
    EXPECT_EQ(s.cell(24, 0).character, 0xC0);
    EXPECT_EQ(s.cell(24, 79).character, 0xD9);
    // Colour defaults: border 7, head 3 (title and key line), messages 2.
    EXPECT_EQ(s.cell(0, 0).attribute, 7);
    EXPECT_EQ(s.cell(0, 35).attribute, 3);
    EXPECT_EQ(s.cell(1, 1).attribute, 3);
    EXPECT_EQ(s.cell(22, 5).attribute, 2);
    // Frame characters are drawn as Unicode box drawing.
    EXPECT_EQ(console::cp437_to_unicode(0xDA), U'\u250C');
    EXPECT_EQ(console::cp437_to_unicode(0xC4), U'\u2500');
    EXPECT_EQ(console::cp437_to_unicode(0xB4), U'\u2524');
}

TEST(ConsoleLayout, MonochromeStartsWithAllColoursSeven) {
    PlotSettings settings;
    // With the monochrome flag every console and help colour is 7; without it the header, message
    // and help-head colours differ while the border stays 7.
    console::init_console_colors(settings, true);
    for (auto c : {settings.color_border, settings.color_head, settings.color_edit, settings.color_message,
                   settings.color_help, settings.color_help_head}) {
        EXPECT_EQ(c, 7);
    }
    console::init_console_colors(settings, false);
    EXPECT_EQ(settings.color_head, 3);
    EXPECT_EQ(settings.color_message, 2);
    EXPECT_EQ(settings.color_help_head, 5);
    EXPECT_EQ(settings.color_border, 7);
}

TEST(ConsoleMessages, LinesReplaceAndClearAsEachOperationSays) {
    ConsoleFixture f;
    // Message lines are screen rows 21 to 23, one for each show_message function.
    f.messages.show_message(msg::kUserText("first"));
    f.messages.show_message2(msg::kUserText("second"));
    f.messages.show_message3(msg::kUserText("third"));
    EXPECT_TRUE(f.messages.message_shown());
    // show_message2 replaces only the second line and leaves the first.
    f.messages.show_message2(msg::kUserText("new two"));
    EXPECT_EQ(f.row(21).substr(1, 5), "first");
    EXPECT_EQ(f.row(22).substr(1, 8), "new two ");
    // show_message writes the first line and blanks the other two.
    f.messages.show_message(msg::kUserText("again"));
    EXPECT_EQ(f.row(21).substr(1, 6), "again ");
    EXPECT_EQ(f.row(22).substr(1, 78), std::string(78, ' '));
    EXPECT_EQ(f.row(23).substr(1, 78), std::string(78, ' '));
    f.messages.clear_messages();
    EXPECT_FALSE(f.messages.message_shown());
    EXPECT_EQ(f.row(21).substr(1, 78), std::string(78, ' '));
}

TEST(ConsoleMessages, LongTextStopsAtColumn78AndKeepsTheFrameAndCursor) {
    ConsoleFixture f;
    f.screen.set_cursor(5, 7);
    // 120 characters are cut to the 78 columns inside the frame: the frame cell at column 79 is
    // kept, nothing runs onto row 22, and the cursor set before is restored.
    f.messages.show_message(msg::kUserText(std::string(120, 'x').c_str()));
    EXPECT_EQ(f.row(21).substr(1, 78), std::string(78, 'x'));
    EXPECT_EQ(f.screen.cell(21, 79).character, 0xB3);
    EXPECT_EQ(f.screen.cell(22, 1).character, ' ');
    EXPECT_EQ(f.screen.cursor_row(), 5);
    EXPECT_EQ(f.screen.cursor_column(), 7);
}

TEST(ConsoleLayout, ColourChangeTakesEffectAtRedrawAndClearsMessages) {
    ConsoleFixture f;
    f.keyboard.type("Y=X");
    std::string line;
    f.keyboard.press({kKeyEnter});
    ASSERT_EQ(f.read(line), 0);
    f.messages.show_message(msg::kUserText("a message"));
    f.settings.color_head = 0x17;  // COLORHEAD WHITE ON BLUE
    // Changing a setting repaints nothing by itself; only redraw_console picks up the new colour.
    EXPECT_EQ(f.screen.cell(0, 35).attribute, 3);
    f.console.redraw_console();
    EXPECT_EQ(f.screen.cell(0, 35).attribute, 0x17);
    EXPECT_EQ(f.screen.cell(1, 40).attribute, 0x17);
    // The redraw blanks the message rows and resets message_shown, while the editor keeps its
    // text.
    EXPECT_EQ(f.row(21).substr(1, 9), "         ");
    EXPECT_FALSE(f.messages.message_shown());
    EXPECT_EQ(f.editor_row(0), "Y=X");
}

TEST(TitleScreen, TextsAtTheirPlacesThenAKeyAndACleanScreen) {
    Screen screen;
    CountingBell bell;
    ScriptedKeyboard keyboard;
    console::draw_title_screen(screen);
    EXPECT_EQ(std::string(screen.row_text(1)).substr(31, 15), "K E L V O R I N");
    EXPECT_EQ(std::string(screen.row_text(3)).substr(20, 38), "Mathematical Function Plotting Program");
    EXPECT_EQ(std::string(screen.row_text(5)).substr(33, 11), "Version 3.3");
    EXPECT_EQ(std::string(screen.row_text(23)).substr(27, 24), "Press any key to proceed");
    EXPECT_FALSE(screen.cursor_visible());

    // A key the editor does not know rings the bell and is waited past.
    keyboard.press({kKeyUnknown, 'q', 'z'});
    console::KeyReader keys(keyboard, bell);
    console::show_title_screen(screen, keys);
    EXPECT_EQ(bell.count, 1);
    // The unknown key beeps and 'q' ends the wait, so only 'z' is left queued.
    EXPECT_EQ(keyboard.keys.size(), 1u);
    // After the key the title screen is wiped to blank rows.
    EXPECT_EQ(screen.row_text(1), std::string(80, ' '));
}

TEST(Screen, WritesOffTheGridAreDroppedAndScrollingMovesOnlyTheWindow) {
    Screen screen;
    // Text written at column 77 keeps only the three characters that fit before column 80.
    screen.put_text("abcdef", 7, 0, 77);
    EXPECT_EQ(std::string(screen.row_text(0)).substr(77), "abc");
    // Cells off the grid, at row 25 or column -1, are dropped without an error.
    screen.put_char('x', 7, 25, 0);
    screen.put_char('x', 7, -1, 3);
    screen.put_text("row3", 7, 3, 1);
    screen.put_text("row4", 7, 4, 1);
    screen.put_char('|', 7, 3, 0);
    // Scrolls rows 3 and 4, columns 1 to 78, up one line and fills the row freed at the bottom
    // with blank cells of attribute 0x12; the '|' at column 0 lies outside the window and stays.
    screen.scroll_window_up(3, 4, 1, 78, 1, 0x12);
    EXPECT_EQ(std::string(screen.row_text(3)).substr(0, 5), "|row4");
    EXPECT_EQ(screen.cell(4, 1), (console::Cell{' ', 0x12}));
    // Scrolling the same window down one line brings row 3's text, "row4", back to row 4.
    screen.scroll_window_down(3, 4, 1, 78, 1, 7);
    EXPECT_EQ(std::string(screen.row_text(4)).substr(1, 4), "row4");
}

}  // namespace
}  // namespace kelvorin::test
