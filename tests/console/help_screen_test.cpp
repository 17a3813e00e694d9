/*
 * Tests the help screens: how the menu and pages are laid out on a Screen in one or two columns,
 * what the help texts hold, and how show_help handles keys through ConsoleFixture. Pages are drawn
 * with draw_page or draw_page_two_columns and read back row by row, with trimmed and row_of
 * finding text wherever centring put it.
 */
#include <gtest/gtest.h>

#include "console/help_screen.h"
#include "console/help_texts.h"
#include "console_fixture.h"

namespace kelvorin::test {
namespace {

using console::Screen;

// Cuts spaces from both ends only; an empty or all-space row gives "".
std::string trimmed(std::string_view text) {
    std::size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) return "";
    std::size_t b = text.find_last_not_of(' ');
    return std::string(text.substr(a, b - a + 1));
}

// The row holding `text` (centred or not), or -1.
int row_of(const Screen& s, std::string_view text) {
    // Scans all 25 screen rows and returns the first row holding the text.
    for (int r = 0; r < 25; ++r) {
        if (s.row_text(r).find(text) != std::string_view::npos) return r;
    }
    return -1;
}

TEST(HelpLayout, MenuAndPageDRowsInOneColumn) {
    Screen s;
    PlotSettings settings;
    console::draw_page(s, console::help_menu(), settings);
    EXPECT_EQ(trimmed(s.row_text(4)), "Help Menu");
    EXPECT_EQ(trimmed(s.row_text(20)), "Press letter to select item.  ESC=Return to Kelvorin");
    EXPECT_EQ(trimmed(s.row_text(7)), "A. Introduction to Kelvorin");
    // All body lines start at the column the longest line gives.
    const int column = 39 - static_cast<int>(std::string_view("G. Arithmatic expressions and operators").size()) / 2;
    EXPECT_EQ(std::string(s.row_text(16)).substr(column, 19), "J. Parameter values");
    // The nine-character head "Help Menu" is centred the same way, starting at 39 - 4 = 35.
    EXPECT_EQ(s.cell(4, 39 - 9 / 2).attribute, settings.color_help_head);
    EXPECT_EQ(s.cell(7, column).attribute, settings.color_help);
    EXPECT_FALSE(s.cursor_visible());

    const console::HelpPage& d = console::help_page(3);
    ASSERT_EQ(d.body.size(), 20u);
    console::draw_page(s, d, settings);
    EXPECT_EQ(trimmed(s.row_text(0)), "Command Editor");
    EXPECT_EQ(trimmed(s.row_text(24)), "Press any key to exit from this screen.");
}

TEST(HelpLayout, TwoColumnPagesHAndI) {
    Screen s;
    PlotSettings settings;
    const console::HelpPage& h = console::help_page(7);
    // Page H's 44 lines split 22 and 22: the left column uses rows 1 to 22 from column 0, the
    // right one the same rows from column 39.
    ASSERT_EQ(h.body.size(), 44u);
    console::draw_page_two_columns(s, h, settings);
    EXPECT_EQ(trimmed(s.row_text(0)), "Built-in Library Functions");
    EXPECT_EQ(std::string(s.row_text(1)).substr(0, 25), "ABS(x) -- Absolute value.");
    EXPECT_EQ(std::string(s.row_text(22)).substr(0, 35), "J0(x) -- Bessel kind 1, order zero.");
    EXPECT_EQ(std::string(s.row_text(1)).substr(39, 34), "J1(x) -- Bessel kind 1, order one.");
    EXPECT_EQ(std::string(s.row_text(22)).substr(39, 34), "YN(n,x) -- Bessel kind 2, order n.");
    EXPECT_EQ(trimmed(s.row_text(24)), "Press any key to exit from this screen.");

    const console::HelpPage& i = console::help_page(8);
    ASSERT_EQ(i.body.size(), 31u);
    console::draw_page_two_columns(s, i, settings);
    // 16 lines on the left and 15 on the right, from row 12 - 16/2 = 4.
    EXPECT_EQ(trimmed(s.row_text(1)), "Kelvorin Commands");
    EXPECT_EQ(std::string(s.row_text(4)).substr(0, 15), "AXES {ON | OFF}");
    EXPECT_EQ(std::string(s.row_text(18)).substr(0, 16), "LABEL {ON | OFF}");
    EXPECT_EQ(trimmed(s.row_text(19).substr(0, 39)), "LEGEND {ON | OFF} -- Name the curves.");
    EXPECT_EQ(std::string(s.row_text(4)).substr(39, 15), "LIST {ON | OFF}");
    EXPECT_EQ(std::string(s.row_text(17)).substr(39, 35), "WGRID cexpr -- Width of grid lines.");
    EXPECT_EQ(trimmed(std::string(s.row_text(18)).substr(39)), "YRANGE [ymin,ymax] -- Fixed Y range.");
    EXPECT_EQ(row_of(s, "Press any key to exit from this screen."), 22);
}

TEST(HelpTexts, TitlesMenuLinesAndFooters) {
    const char* titles[] = {"Introduction to Kelvorin",          "Summary of Kelvorin Features",
                            "Introductory Example",              "Command Editor",
                            "Entering Functions to be Plotted",  "Entering Numbers and Constants",
                            "Expressions and Arithmetic Operators", "Built-in Library Functions",
                            "Kelvorin Commands",                 "Parameter Values in Expressions",
                            "Exploring a Plot"};
    // One title per page, and menu line p begins with the page's letter, 'A' + p.
    for (int p = 0; p < console::kHelpPageCount; ++p) {
        const console::HelpPage& page = console::help_page(p);
        EXPECT_EQ(page.title, titles[p]);
        EXPECT_EQ(page.footer, "Press any key to exit from this screen.");
        EXPECT_EQ(page.two_columns, p == 7 || p == 8);
        EXPECT_EQ(console::help_menu().body[static_cast<std::size_t>(p)][0], 'A' + p);
        // Every line fits on the screen where its layout puts it.
        for (auto line : page.body) EXPECT_LE(line.size(), page.two_columns ? 41u : 78u) << line;
    }
    int bullets = 0;
    for (auto line : console::help_page(1).body) bullets += line.starts_with("*  ");
    EXPECT_EQ(bullets, 11);
}

TEST(HelpMenu, LettersOpenPagesOtherKeysBeepEscapeReturns) {
    ConsoleFixture f;
    f.keyboard.press({'b', kKeyF1, kKeyF1, kKeyUp, 'h', kKeyEscape});
    f.console.show_help();
    // 'b' opened page B, F1 closed it; F1 and Up in the menu beeped; 'h'
    // opened page H and Escape closed it; then the input ended, leaving help.
    EXPECT_EQ(f.bell.count, 2);
    EXPECT_TRUE(f.keyboard.keys.empty());
    // Enter in the menu is not one of the keys that beep: the count stays at 2.
    f.keyboard.press({kKeyEnter});
    f.console.show_help();
    EXPECT_EQ(f.bell.count, 2);
    // Help leaves the console redrawn.
    EXPECT_EQ(f.row(0).substr(35, 10), " Kelvorin ");
}

}  // namespace
}  // namespace kelvorin::test
