// The live plot beside the console, in tmux (text cells, no passthrough):
// drawn after each command that changes the plot, a failure's message in
// the area while the message lines keep the command's own, and on a
// terminal of 80 x 25 not one byte more than without it. Skipped without
// tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "program/pane_cells.h"
#include "program/tmux_pane.h"
#include "support/scratch_files.h"

namespace {

using kelvorin::test_support::PaneCells;
using kelvorin::test_support::TmuxPane;

constexpr std::size_t kAreaLeft = 81;

bool braille(char32_t c) { return c >= 0x2801 && c <= 0x28FF; }

class LivePane {
public:
    LivePane(const std::string& tag, int columns, int rows, const std::string& options = "")
        : scratch_("live-" + tag), pane_(tag), dir_(scratch_.path) {
        pane_.tmux("-f /dev/null new-session -d -s kt -x " + std::to_string(columns) + " -y " +
                   std::to_string(rows) + " \"cd " + dir_.string() + " && env -u KELVORIN " +
                   KELVORIN_TEST_BINARY_DIR "/kelvorin " + options + "; sleep 60\"");
        pane_.tmux("set -g allow-passthrough off");
    }

    const TmuxPane& pane() const { return pane_; }
    std::string log_path() const { return (dir_ / "bytes.log").string(); }

    bool start() {
        if (!pane_.wait_for("K E L V O R I N")) return false;
        pane_.keys("x");
        return pane_.wait_for("F5=Run example");
    }
    void type(const std::string& command) {
        pane_.keys("-l '" + command + "'");
        pane_.keys("Enter");
    }
    // Polls until the cells right of the console satisfy `ready`.
    template <typename Ready>
    PaneCells wait_for_area(Ready ready, int timeout_ms = 8000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        PaneCells cells;
        while (std::chrono::steady_clock::now() < end) {
            cells = kelvorin::test_support::parse_pane_cells(pane_.capture_with_colours());
            if (ready(cells)) return cells;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return cells;
    }

private:
    kelvorin::test_support::ScratchDirectory scratch_;  // outlives the pane running in it
    TmuxPane pane_;
    std::filesystem::path dir_;
};

// Braille cells right of the console, by foreground colour.
std::map<int, int> area_dots(const PaneCells& cells) {
    std::map<int, int> dots;
    for (const auto& row : cells)
        for (std::size_t c = kAreaLeft; c < row.size(); ++c)
            if (braille(row[c].character)) ++dots[row[c].sgr];
    return dots;
}

std::string area_text(const PaneCells& cells) {
    std::string text;
    for (std::size_t r = 0; r < cells.size(); ++r) text += kelvorin::test_support::pane_row_text(cells, r, kAreaLeft) + "\n";
    return text;
}

std::string console_text(const PaneCells& cells) {
    std::string text;
    for (std::size_t r = 0; r < cells.size() && r < 25; ++r)
        text += kelvorin::test_support::pane_row_text(cells, r).substr(0, 80) + "\n";
    return text;
}

bool has_word(const std::string& text, const std::string& word) {
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        if (token == word) return true;
    return false;
}

TEST(LivePlot, FollowsEachCommandBesideTheConsole) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    LivePane live("area", 200, 60);
    ASSERT_TRUE(live.start()) << live.pane().capture();

    // The sine in its colour (bright green) with its tick labels as text.
    live.type("Y1=SIN(X)");
    PaneCells cells = live.wait_for_area([](const PaneCells& c) { return area_dots(c)[92] > 40; });
    ASSERT_GT(area_dots(cells)[92], 40) << live.pane().capture();
    std::string text = area_text(cells);
    for (const char* label : {"1.0", "0.5", "0.0", "-0.5", "-1.0", "2.0", "4.0", "6.0"})
        EXPECT_TRUE(has_word(text, label)) << label << "\n" << text;

    // The cosine joins it (bright blue).
    live.type("Y2=COS(X)");
    cells = live.wait_for_area([](const PaneCells& c) { return area_dots(c)[94] > 40; });
    EXPECT_GT(area_dots(cells)[92], 40) << live.pane().capture();
    EXPECT_GT(area_dots(cells)[94], 40) << live.pane().capture();

    // A parameter, then a line that uses it (bright red), up to 3 x 2 pi:
    // the y labels now reach 10 and more.
    live.type("P1 3");
    live.type("Y3=P1*X");
    cells = live.wait_for_area([](const PaneCells& c) { return area_dots(c)[91] > 40; });
    EXPECT_GT(area_dots(cells)[91], 40) << live.pane().capture();
    EXPECT_TRUE(has_word(area_text(cells), "10")) << area_text(cells);

    // A function that cannot be computed: its message in the area, the
    // message lines as the definition left them.
    live.type("Y4=1/(X-X)");
    cells = live.wait_for_area(
        [](const PaneCells& c) { return area_text(c).find("Attempted division by zero") != std::string::npos; });
    EXPECT_NE(area_text(cells).find("Attempted division by zero"), std::string::npos) << live.pane().capture();
    EXPECT_TRUE(area_dots(cells).empty()) << live.pane().capture();
    EXPECT_EQ(console_text(cells).find("division"), std::string::npos) << live.pane().capture();
    EXPECT_NE(console_text(cells).find("Y4=1/(X-X)"), std::string::npos);

    // A command that changes nothing leaves the message where it is, and
    // the message lines show what that command itself said.
    live.type("CALC 2+3");
    ASSERT_TRUE(live.pane().wait_for("\u2502" "5 ")) << live.pane().capture();
    cells = kelvorin::test_support::parse_pane_cells(live.pane().capture_with_colours());
    EXPECT_NE(area_text(cells).find("Attempted division by zero"), std::string::npos);

    // Removing it brings the plot back; F1 and a key return to the console
    // with the live plot beside it again.
    live.type("Y4=");
    cells = live.wait_for_area([](const PaneCells& c) { return area_dots(c)[91] > 40; });
    EXPECT_EQ(area_text(cells).find("Attempted"), std::string::npos) << live.pane().capture();
    live.pane().keys("F1");
    ASSERT_TRUE(live.pane().wait_until_gone("F5=Run example")) << live.pane().capture();
    live.pane().keys("Space");
    ASSERT_TRUE(live.pane().wait_for("F5=Run example")) << live.pane().capture();
    cells = live.wait_for_area([](const PaneCells& c) { return area_dots(c)[91] > 40; });
    EXPECT_GT(area_dots(cells)[91], 40) << live.pane().capture();
}

TEST(LivePlot, WaitsForTheConsoleAndForSomethingToPlotThenFollowsTheYRange) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    LivePane live("start", 200, 60);
    ASSERT_TRUE(live.pane().wait_for("K E L V O R I N")) << live.pane().capture();
    // Neither the title screen nor the empty console gets anything beside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PaneCells cells = kelvorin::test_support::parse_pane_cells(live.pane().capture_with_colours());
    EXPECT_EQ(area_text(cells).find_first_not_of(" \n"), std::string::npos) << live.pane().capture();
    live.pane().keys("x");
    ASSERT_TRUE(live.pane().wait_for("F5=Run example")) << live.pane().capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    cells = kelvorin::test_support::parse_pane_cells(live.pane().capture_with_colours());
    EXPECT_EQ(area_text(cells).find_first_not_of(" \n"), std::string::npos) << live.pane().capture();

    live.type("Y1=SIN(X)");
    cells = live.wait_for_area([](const PaneCells& c) { return area_dots(c)[92] > 40; });
    ASSERT_GT(area_dots(cells)[92], 40) << live.pane().capture();
    // A fixed y range is drawn with its own labels.
    live.type("YRANGE -30,30");
    cells = live.wait_for_area([](const PaneCells& c) { return has_word(area_text(c), "-20"); });
    EXPECT_TRUE(has_word(area_text(cells), "-20")) << area_text(cells);
    // A view kept from the plot is followed too: zoomed in twice, -7.5 to 7.5.
    live.pane().keys("F1");
    ASSERT_TRUE(live.pane().wait_until_gone("F5=Run example")) << live.pane().capture();
    live.pane().keys("+");
    live.pane().keys("+");
    live.pane().keys("Enter");
    ASSERT_TRUE(live.pane().wait_for("YRANGE -7.5,7.5")) << live.pane().capture();
    cells = live.wait_for_area([](const PaneCells& c) { return !has_word(area_text(c), "-20"); });
    EXPECT_FALSE(has_word(area_text(cells), "-20")) << area_text(cells);
    EXPECT_TRUE(has_word(area_text(cells), "-5")) << area_text(cells);
}

TEST(LivePlot, AtEightyByTwentyFiveNothingChanges) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::string screens[2];
    std::string bytes[2];
    const char* options[2] = {"", "--no-live"};
    for (int run = 0; run < 2; ++run) {
        LivePane live(std::string("small") + std::to_string(run), 80, 25, options[run]);
        live.pane().tmux("pipe-pane -o -t kt 'cat > " + live.log_path() + "'");
        ASSERT_TRUE(live.start()) << live.pane().capture();
        live.type("Y1=SIN(X)");
        ASSERT_TRUE(live.pane().wait_for("Y1=SIN(X) ")) << live.pane().capture();
        live.type("Y2=1/(X-X)");
        ASSERT_TRUE(live.pane().wait_for("Y2=1/(X-X) ")) << live.pane().capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screens[run] = live.pane().capture_with_colours();
        live.pane().tmux("pipe-pane -t kt");
        bytes[run] = kelvorin::test_support::read_file(live.log_path());
    }
    EXPECT_EQ(screens[0], screens[1]);
    ASSERT_FALSE(bytes[0].empty());
    // Nothing drawn beside the console: no saved cursor, no braille, no message.
    EXPECT_EQ(bytes[0].find("\x1b" "7"), std::string::npos);
    EXPECT_EQ(bytes[0].find("\xe2\xa0"), std::string::npos);
    EXPECT_EQ(bytes[0].find("division"), std::string::npos);
    // (The byte counts of two runs may differ by how curses batched the
    // typed keys, so the bytes themselves are not compared.)
}

}  // namespace
