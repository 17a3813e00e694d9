// F1 in a terminal without images (tmux, passthrough off): the plot laid
// out in text cells, read back from the pane. The title, the tick labels
// in the right rows and order, and the legend naming each curve must be
// there as text, each curve's cells in its colour, and the grid dimmer
// than every curve. Skipped without tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plot/palette.h"
#include "program/pane_cells.h"
#include "program/tmux_pane.h"
#include "support/scratch_files.h"

namespace {

using kelvorin::test_support::TmuxPane;

using Cell = kelvorin::test_support::PaneCell;
using Screen = kelvorin::test_support::PaneCells;

bool braille(char32_t c) { return c >= 0x2800 && c <= 0x28FF; }

struct Token {
    int row, column;
    std::string text;
};

// Runs of printable ASCII between blanks and braille cells.
std::vector<Token> text_tokens(const Screen& screen) {
    std::vector<Token> tokens;
    for (int r = 0; r < static_cast<int>(screen.size()); ++r) {
        const auto& row = screen[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size());) {
            if (row[static_cast<std::size_t>(c)].character <= U' ' || row[static_cast<std::size_t>(c)].character > 126) {
                ++c;
                continue;
            }
            Token token{r, c, ""};
            while (c < static_cast<int>(row.size()) && row[static_cast<std::size_t>(c)].character > U' ' &&
                   row[static_cast<std::size_t>(c)].character <= 126)
                token.text += static_cast<char>(row[static_cast<std::size_t>(c++)].character);
            tokens.push_back(token);
        }
    }
    return tokens;
}

// How bright a foreground SGR code is, by the palette it stands for.
int brightness(int sgr) {
    static constexpr int kVgaOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int index = sgr >= 90 ? 8 + kVgaOfAnsi[sgr - 90] : kVgaOfAnsi[(sgr - 30) & 7];
    const kelvorin::plot::Rgb& rgb = kelvorin::plot::vga_color(index);
    return 2126 * rgb.r + 7152 * rgb.g + 722 * rgb.b;
}

// The token as a number, or nothing.
std::optional<double> number(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

TEST(TextCellPlot, TitleLabelsAndCurveColoursReadBackFromTmux) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
    const kelvorin::test_support::ScratchDirectory scratch("cells");
    const std::filesystem::path& dir = scratch.path;
    const auto commands = {"Y1=SIN(X)", "Y2=COS(X)", "TITLE A sine wave", "GRID ON"};

    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
        const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
        SCOPED_TRACE(size);
        TmuxPane pane("cells-" + size);
        pane.tmux("-f /dev/null new-session -d -s kt -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                  " \"cd " + dir.string() + " && env -u KELVORIN " + program + "\"");
        pane.tmux("set -g allow-passthrough off");
        ASSERT_TRUE(pane.wait_for("K E L V O R I N")) << pane.capture();
        pane.keys("x");
        ASSERT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();
        for (const char* command : commands) {
            pane.keys(std::string("-l '") + command + "'");
            pane.keys("Enter");
        }
        pane.keys("F1");
        ASSERT_TRUE(pane.wait_until_gone("F5=Run example")) << pane.capture();
        ASSERT_TRUE(pane.wait_for("A sine wave")) << pane.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Screen screen = kelvorin::test_support::parse_pane_cells(pane.capture_with_colours());
        const std::vector<Token> tokens = text_tokens(screen);

        // The title, on one row near the top.
        int title_row = -1;
        for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
            if (tokens[i].text == "A" && tokens[i + 1].text == "sine" && tokens[i + 2].text == "wave")
                title_row = tokens[i].row;
        ASSERT_GE(title_row, 0) << pane.capture();
        EXPECT_LT(title_row, rows / 4);

        // Where the plot's dots begin: the y labels stand to the left of it.
        int plot_left = columns;
        for (const auto& row : screen)
            for (int c = 0; c < static_cast<int>(row.size()); ++c)
                if (braille(row[static_cast<std::size_t>(c)].character)) plot_left = std::min(plot_left, c);

        // The x labels: numbers on the row under the plot's last dots,
        // rising left to right.
        int bottom = -1;
        for (int r = 0; r < static_cast<int>(screen.size()); ++r)
            for (const Cell& cell : screen[static_cast<std::size_t>(r)])
                if (braille(cell.character)) bottom = r;
        std::vector<double> xs;
        for (const Token& t : tokens)
            if (t.row == bottom + 1 && number(t.text)) xs.push_back(*number(t.text));
        EXPECT_GE(xs.size(), 3u) << pane.capture();
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << pane.capture();

        // The y labels: numbers left of the dots, each on its own row,
        // rising bottom to top, below the title.
        std::vector<double> ys;
        int previous_row = rows;
        for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) {
            if (t->column + static_cast<int>(t->text.size()) > plot_left || !number(t->text)) continue;
            EXPECT_LT(t->row, previous_row);
            EXPECT_GT(t->row, title_row);
            previous_row = t->row;
            ys.push_back(*number(t->text));
        }
        EXPECT_GE(ys.size(), 3u) << pane.capture();
        EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end())) << pane.capture();

        // The legend names both curves, each in its curve's colour.
        for (const auto& [name, sgr] : {std::pair{"Y1=SIN(X)", 92}, std::pair{"Y2=COS(X)", 94}}) {
            bool named = false;
            for (const Token& t : tokens)
                if (t.text == name)
                    named = screen[static_cast<std::size_t>(t.row)][static_cast<std::size_t>(t.column)].sgr == sgr;
            EXPECT_TRUE(named) << name << "\n" << pane.capture();
        }

        // Colours: each curve's cells in its bright colour (green, blue);
        // the grid dark grey; no dotted cell darker than the grid.
        std::map<int, int> dots_of_colour;
        for (const auto& row : screen)
            for (const Cell& cell : row)
                if (braille(cell.character)) ++dots_of_colour[cell.sgr];
        const int plot_columns = columns * 2 / 5;
        EXPECT_GE(dots_of_colour[92], plot_columns / 2) << "Y1";
        EXPECT_GE(dots_of_colour[94], plot_columns / 2) << "Y2";
        EXPECT_GE(dots_of_colour[90], plot_columns) << "grid";
        for (const auto& [sgr, count] : dots_of_colour) {
            EXPECT_LT(sgr, 1000) << "a colour outside the 16";
            if (sgr != 90 && sgr < 1000) {
                EXPECT_GT(brightness(sgr), brightness(90)) << sgr;
            }
        }
        EXPECT_EQ(dots_of_colour.count(39), 0u);

        // The cursor is hidden while the plot is shown and comes back with
        // the console; a resize draws the plot again for the new size.
        EXPECT_EQ(pane.tmux("display -p -t kt '#{cursor_flag}'"), "0\n");
        const std::string wider = std::to_string(columns + 40);
        pane.tmux("resize-window -t kt -x " + wider + " -y " + std::to_string(rows));
        EXPECT_TRUE(pane.wait_for(std::string(static_cast<size_t>((columns + 40) / 2 - 8), ' ') + "A sine wave"))
            << pane.capture();
        pane.keys("Space");
        EXPECT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();
        EXPECT_EQ(pane.tmux("display -p -t kt '#{cursor_flag}'"), "1\n");
    }
}

}  // namespace
