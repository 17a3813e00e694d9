/*
 * Checks how pictures are chosen and sent to the terminal. choose_graphics, choose_cell_pixels and
 * the environment helpers turn the environment, the TmuxState and the terminal's answers into a
 * picture mode and a cell size, dropping sizes that cannot be real. TerminalPresenter then draws a
 * FixedRecorder plot as text cells, Kitty images or sixels. PresenterOnPipe records the
 * presenter's leave and back calls and reads its output from a pipe. plot.asked lists, in order,
 * every pixel size the presenter asked the plot to draw at, which several tests compare exactly.
 */
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixed_recorder.h"
#include "terminal_pictures/terminal_presenter.h"

namespace kelvorin::terminal_pictures {
namespace {

// tmux_closed and tmux_open differ in their second flag, which decides whether pictures can pass
// through.
TEST(TerminalGraphics, EnvironmentAnswersAndTmuxDecideTheMode) {
    const TmuxState outside;
    const TmuxState tmux_closed{true, false, "xterm-kitty", "kitty(0.26.5)"};
    const TmuxState tmux_open{true, true, "foot", ""};
    TerminalAnswers none;
    TerminalAnswers sixel;
    sixel.device_attributes = sixel.sixel = true;
    sixel.cell_width = 9, sixel.cell_height = 18;
    TerminalAnswers kitty;
    kitty.device_attributes = kitty.kitty_graphics = true;
    kitty.area_width = 1600, kitty.area_height = 1000;
    struct Case { const char* what; PictureMode env; TmuxState tmux; TerminalAnswers answers;
                  // The answers decide the mode when the environment gives text cells. An
                  // environment mode wins over the answers, as Iterm2 does over sixel, but it
                  // keeps the answered cell. A Kitty area of 1600 x 1000 over 80 x 25 cells gives
                  // 20 x 40 cells. Inside tmux only the open state gets images, marked
                  // through_tmux, and only when the outer terminal answered.
                  PictureMode mode; bool wrapped; int cell_width, cell_height; } cases[] = {
        {"plain xterm", PictureMode::TextCells, outside, none, PictureMode::TextCells, false, 0, 0},
        {"sixel by answer", PictureMode::TextCells, outside, sixel, PictureMode::Sixels, false, 9, 18},
        {"kitty by answer, cell from area", PictureMode::TextCells, outside, kitty, PictureMode::Kitty, false, 20, 40},
        {"kitty by environment", PictureMode::Kitty, outside, none, PictureMode::Kitty, false, 0, 0},
        {"iterm2 by environment", PictureMode::Iterm2, outside, sixel, PictureMode::Iterm2, false, 9, 18},
        {"tmux without passthrough", PictureMode::Kitty, tmux_closed, kitty, PictureMode::TextCells, false, 0, 0},
        {"tmux passing sixel through", PictureMode::TextCells, tmux_open, sixel, PictureMode::Sixels, true, 9, 18},
        {"tmux, outer terminal silent", PictureMode::TextCells, tmux_open, none, PictureMode::TextCells, false, 0, 0},
    };
    for (const Case& c : cases) {
        const TerminalGraphics g = choose_graphics(c.env, c.tmux, c.answers, 80, 25);
        EXPECT_EQ(g.mode, c.mode) << c.what;
        EXPECT_EQ(g.through_tmux, c.wrapped) << c.what;
        EXPECT_EQ(g.cell_width, c.cell_width) << c.what;
        EXPECT_EQ(g.cell_height, c.cell_height) << c.what;
    }
    // A terminal behind the closed tmux state is not asked at all.
    EXPECT_FALSE(worth_querying(tmux_closed));
}

TEST(TerminalGraphics, AbsurdSizeAnswersAreNotBelieved) {
    // Answers for a terminal of 200 x 60 cells.
    struct Case { const char* what; int cell_width, cell_height, area_width, area_height; int want_w, want_h; } cases[] = {
        {"sane cell", 9, 18, 0, 0, 9, 18},
        {"smallest and largest cell", 4, 512, 0, 0, 4, 512},
        {"cell of 4000 pixels", 4000, 4000, 0, 0, 0, 0},
        {"cell of 100000 pixels", 100000, 100000, 0, 0, 0, 0},
        {"cell of 3 pixels", 3, 18, 0, 0, 0, 0},
        {"zero cell", 0, 0, 0, 0, 0, 0},
        {"negative cell", -8, -16, 0, 0, 0, 0},
        {"sane area", 0, 0, 1800, 1080, 9, 18},
        {"absurd cell, sane area", 6000, 6000, 1800, 1080, 9, 18},
        {"area of 100000 pixels", 0, 0, 100000, 100000, 0, 0},
        {"area of 30000 pixels", 0, 0, 30000, 30000, 0, 0},
        {"area too small for the cells", 0, 0, 200, 60, 0, 0},
        {"area just over the picture limit", 0, 0, 16385, 1080, 0, 0},
        {"negative area", 0, 0, -1800, -1080, 0, 0},
    };
    // The cases keep an answered cell from 4 to 512 pixels a side. Otherwise the area is divided
    // by 200 x 60, so 1800 x 1080 gives 9 x 18. Areas of 30000 or 100000, one that comes under 4
    // pixels a cell, one 16385 wide, and negative sizes all give 0 x 0, meaning unknown.
    for (const Case& c : cases) {
        TerminalAnswers answers;
        answers.cell_width = c.cell_width, answers.cell_height = c.cell_height;
        answers.area_width = c.area_width, answers.area_height = c.area_height;
        const TerminalGraphics g = choose_graphics(PictureMode::Sixels, TmuxState{}, answers, 200, 60);
        EXPECT_EQ(g.cell_width, c.want_w) << c.what;
        EXPECT_EQ(g.cell_height, c.want_h) << c.what;
    }
}

// A limit of 63 drops both the limit and the registers. A limit past any picture is cut to
// kMaxPictureSide. 100000 registers are not kept, which leaves 0, as when nothing was answered.
TEST(TerminalGraphics, SixelLimitAndRegistersAreTakenOnlyWhenBelievable) {
    struct Case { const char* what; int limit_w, limit_h, registers; int want_w, want_h, want_registers; } cases[] = {
        {"xterm's default", 1000, 1000, 1024, 1000, 1000, 1024},
        {"a VT340", 800, 480, 16, 800, 480, 16},
        {"not answered", 0, 0, 0, 0, 0, 0},
        {"a limit too small to be real", 63, 1000, 1, 0, 0, 0},
        {"a limit beyond any picture", 100000, 1000, 100000, kMaxPictureSide, 1000, 0},
    };
    for (const Case& c : cases) {
        TerminalAnswers answers;
        answers.device_attributes = answers.sixel = true;
        answers.sixel_max_width = c.limit_w, answers.sixel_max_height = c.limit_h;
        answers.colour_registers = c.registers;
        const TerminalGraphics g = choose_graphics(PictureMode::TextCells, TmuxState{}, answers, 80, 25);
        EXPECT_EQ(g.sixel_max_width, c.want_w) << c.what;
        EXPECT_EQ(g.sixel_max_height, c.want_h) << c.what;
        EXPECT_EQ(g.colour_registers, c.want_registers) << c.what;
    }
}

// The tty's pixel size divided by the cells wins when it gives a believable cell: 800 x 500 over
// 80 x 25 is 10 x 20, despite the answered 9 x 18. 65535 / 80 is 819 pixels, too wide, and 80 / 80
// is 1, too small, so the answer is used then. When neither is believable, the fallback is used.
TEST(TerminalGraphics, CellPixelsComeFromTheTtyTheAnswerOrTheDefault) {
    const CellPixels fallback{10, 20};
    struct Case { const char* what; int columns, rows, tty_w, tty_h; CellPixels answered; int want_w, want_h; } cases[] = {
        {"tty pixels", 80, 25, 800, 500, {9, 18}, 10, 20},
        {"tty without pixels, answered cell", 80, 25, 0, 0, {9, 18}, 9, 18},
        {"tty of 65535 pixels", 80, 25, 65535, 65535, {9, 18}, 9, 18},
        {"tty pixels smaller than the cells", 80, 25, 80, 25, {9, 18}, 9, 18},
        {"nothing believable", 80, 25, 65535, 1, {100000, 100000}, 10, 20},
        {"nothing known of the terminal", 0, 0, 0, 0, {0, 0}, 10, 20},
        // Believable cells, but the picture over all of them would be too wide.
        {"4000 columns", 4000, 25, 0, 0, {512, 18}, 4, 18},
        {"65535 columns and rows", 65535, 65535, 0, 0, {9, 18}, 1, 1},
    };
    for (const Case& c : cases) {
        // Believable cells are still cut so that the picture across all the cells stays bounded.
        // 4000 columns of 512 pixels come down to 4 pixels, and 65535 columns and rows to 1 x 1.
        const CellPixels cell = choose_cell_pixels(c.columns, c.rows, c.tty_w, c.tty_h, c.answered, fallback);
        EXPECT_EQ(cell.width, c.want_w) << c.what;
        EXPECT_EQ(cell.height, c.want_h) << c.what;
    }
}

// A set TMUX variable gives text cells whatever TERM says.
TEST(TerminalGraphics, EnvironmentModeAndTheOuterTerminalOfTmux) {
    struct Case { std::vector<std::string> env; PictureMode mode; } cases[] = {
        {{"TERM=xterm-kitty"}, PictureMode::Kitty},
        {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, PictureMode::Iterm2},
        {{"TERM=mlterm"}, PictureMode::Sixels},
        {{"TERM=screen-256color", "TMUX=/tmp/tmux-0/default,1,0"}, PictureMode::TextCells},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_mode_from_environment(c.env), c.mode) << c.env[0];
    // outer_environment drops TERM, TMUX and TERM_PROGRAM and keeps the other variables in order.
    // It then appends the outer terminal's TERM from the TmuxState, so the mode reads as it would
    // outside tmux.
    const std::vector<std::string> outer = outer_environment(
        {"TERM=tmux-256color", "TMUX=/tmp/s,1,0", "TERM_PROGRAM=tmux", "HOME=/h"}, TmuxState{true, true, "xterm-kitty", ""});
    EXPECT_EQ(outer, (std::vector<std::string>{"HOME=/h", "TERM=xterm-kitty"}));
    EXPECT_EQ(picture_mode_from_environment(outer), PictureMode::Kitty);
}

// A presenter writing into a pipe, for a terminal of 40 x 12 cells.
class PresenterOnPipe : public ::testing::Test {
protected:
    // calls records the terminal's leave and back callbacks, writes go to the pipe's write end,
    // and the size is 40 x 12 cells with no pixel size.
    PresenterOnPipe() {
        EXPECT_EQ(pipe(fds_), 0);
        terminal_ = PictureTerminal{[this] { calls.push_back("leave"); }, [this] { calls.push_back("back"); },
                                    [this] { return fds_[1]; }, [](int& c, int& r) { c = 40, r = 12; },
                                    [](int& w, int& h) { w = 0, h = 0; }, {}};
    }
    ~PresenterOnPipe() override {
        close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }
    std::string written() {
        // Closing the write end lets read reach end of file once the pipe is drained. The -1 stops
        // the destructor from closing that end a second time.
        close(fds_[1]);
        fds_[1] = -1;
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    // A line in colour 2 and the title "Sample" in colour 7 inside its text box.
    static plot::PlotPicture sample_plot() {
        plot::PlotPicture picture;
        picture.set_part(plot::PicturePart::curves);
        picture.set_color(2);
        picture.move_to(0, 0);
        picture.line_to(140, 100);
        picture.set_color(7);
        picture.text("Sample", plot::TextRole::title, plot::TextAnchor{}, plot::TextBox{55, 98, 30, 5, 4, 5});
        return picture;
    }
    std::vector<std::string> calls;
    PictureTerminal terminal_;
    // 64 x 48 pixels with every channel 40, for render_image.
    std::vector<unsigned char> rgb_ = std::vector<unsigned char>(64 * 48 * 3, 40);

private:
    int fds_[2];
};

TEST_F(PresenterOnPipe, TextCellPlotWithItsTitleBetweenLeavingAndComingBack) {
    TerminalPresenter presenter(terminal_, {"TERM=xterm-256color"});
    presenter.set_graphics(TerminalGraphics{});
    render::SmoothRenderer renderer({});
    presenter.set_smooth_renderer(&renderer);
    // Text cells and smooth pictures are recorded for the terminal: no
    // classic layout is needed.
    EXPECT_FALSE(presenter.wants_classic());
    test_support::FixedRecorder plot(sample_plot());
    // show_plot leaves the console once, and the redraw draws again without leaving. Of the two
    // end_picture calls only one comes back, and a redraw with nothing on show writes nothing, so
    // calls is exactly leave then back.
    presenter.show_plot(plot);
    presenter.redraw();  // a resize: drawn again, the console is not left twice
    presenter.end_picture();
    presenter.end_picture();
    presenter.redraw();  // nothing on show: nothing drawn
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "back"}));
    const std::string text = written();
    // Each output starts by resetting attributes, moving the cursor home and clearing the screen.
    EXPECT_EQ(text.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(text.find("\x1b[?25l"), std::string::npos);  // the cursor hidden
    // The text holds two draws of the same plot, and its first half is checked for the content of
    // one of them.
    const std::string once = text.substr(0, text.size() / 2);
    EXPECT_NE(once.find("Sample"), std::string::npos);
    EXPECT_NE(once.find("\x1b[92m\u2880"), std::string::npos);  // the curve's bright green dots
    // Eleven rows: the last is the status line's, shown or not, so that a
    // status coming does not move the plot.
    EXPECT_NE(once.find("\x1b[11;1H"), std::string::npos);
    EXPECT_EQ(once.find("\x1b[12;1H"), std::string::npos);
}

class StatusLine : public PresenterOnPipe, public ::testing::WithParamInterface<PictureMode> {};

TEST_P(StatusLine, TakesTheLastRowOnEveryKindOfPicture) {
    TerminalPresenter presenter(terminal_, {"TERM=xterm-256color"});
    presenter.set_graphics(TerminalGraphics{GetParam(), false, 10, 20});
    // A status set before the plot is written on row 12 after that line is cleared.
    presenter.show_status("Y1  X 1  Y 0.841471");
    test_support::FixedRecorder plot(sample_plot());
    presenter.show_plot(plot);
    presenter.show_status("Y1  X 2  Y 0.909297");  // only the line is written again
    presenter.end_picture();
    const std::string text = written();
    const std::string row12 = "\x1b[12;1H\x1b[0m\x1b[2K";
    EXPECT_NE(text.find(row12 + "Y1  X 1  Y 0.841471"), std::string::npos);
    const std::size_t second = text.find(row12 + "Y1  X 2  Y 0.909297");
    ASSERT_NE(second, std::string::npos);
    // The second line came alone, without a picture after the first.
    EXPECT_EQ(text.find("\x1b[2J", second), std::string::npos);
    // The picture's rows end at row 11 on every kind of picture.
    if (GetParam() == PictureMode::TextCells) {
        EXPECT_NE(text.find("\x1b[11;1H"), std::string::npos);
        // Before the second status, nothing writes a plot colour starting ESC [ 9 on row 12, so
        // the text-cell picture stops at row 11.
        EXPECT_EQ(text.substr(0, second).find("\x1b[12;1H\x1b[0m\x1b[9"), std::string::npos);
    }
}

// Runs the status test on text cells, Kitty pictures and sixels.
INSTANTIATE_TEST_SUITE_P(Modes, StatusLine,
                         ::testing::Values(PictureMode::TextCells, PictureMode::Kitty, PictureMode::Sixels));

TEST_F(PresenterOnPipe, ImagesAreCentredAndWrappedForTmux) {
    TerminalPresenter presenter(terminal_, {"TERM=xterm-256color"});
    // The second field marks the picture as passing through tmux.
    presenter.set_graphics(TerminalGraphics{PictureMode::Kitty, true, 10, 20});
    render::SmoothRenderer renderer({});
    presenter.set_smooth_renderer(&renderer);
    test_support::FixedRecorder plot(sample_plot());
    // 40 x 12 cells of 10 x 20 pixels: the picture is laid out for all of them.
    const std::string text = presenter.render_plot(plot, CellArea{0, 0, 40, 12});
    // After the move to row 1, column 1, the picture sits inside a tmux passthrough, so its ESC
    // bytes are doubled.
    EXPECT_EQ(text.rfind("\x1b[1;1H\x1bPtmux;\x1b\x1b_G", 0), 0u) << text.substr(0, 40);
    // No image sequence is left unwrapped: every one has its ESC doubled.
    for (size_t at = text.find("\x1b_G"); at != std::string::npos; at = text.find("\x1b_G", at + 1))
        EXPECT_EQ(text[at - 1], '\x1b') << at;
    presenter.set_graphics(TerminalGraphics{PictureMode::Sixels, false, 10, 20});
    // The 64 x 48 image for an area with top 2 and left 3 starts at row 3, column 8: that corner
    // counted from 1, plus 4 cells of centring.
    const std::string sixels = presenter.render_image(64, 48, rgb_.data(), CellArea{2, 3, 40, 12});
    EXPECT_EQ(sixels.rfind("\x1b[3;8H\x1bP", 0), 0u) << sixels.substr(0, 40);
}

TEST(TerminalPresenter, ImagesAreDrawnAtTheTerminalsPixelSizeAgainAfterAResize) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int columns = 40, rows = 13;  // one row stays free under an image
    // The graphics give a 0 x 0 cell, so the cell comes from the tty: 400 x 260 pixels over 40 x
    // 13 cells is 10 x 20.
    PictureTerminal terminal{{}, {}, [&] { return fds[1]; }, [&](int& c, int& r) { c = columns, r = rows; },
                             [&](int& w, int& h) { w = columns * 10, h = rows * 20; }, {}};
    TerminalPresenter presenter(terminal, {"TERM=xterm-kitty"});
    presenter.set_graphics(TerminalGraphics{PictureMode::Kitty, false, 0, 0});
    render::SmoothRenderer renderer({});
    presenter.set_smooth_renderer(&renderer);
    test_support::FixedRecorder plot;
    presenter.show_plot(plot);
    // 40 x 12 cells of 10 x 20 pixels: the picture is recorded for all of them.
    const std::string first = presenter.render_plot(plot, {0, 0, 40, 12});
    // The 40 x 12 area at 10 x 20 pixels a cell is 400 x 240, and c and r are the area's 40
    // columns and 12 rows.
    EXPECT_EQ(first.rfind("\x1b[1;1H\x1b_Ga=T,q=2,f=24,o=z,s=400,v=240,c=40,r=12,", 0), 0u) << first.substr(0, 60);
    presenter.set_graphics(TerminalGraphics{PictureMode::Sixels, false, 0, 0});
    const std::string sixels = presenter.render_plot(plot, {0, 0, 40, 12});
    EXPECT_EQ(sixels.rfind("\x1b[1;1H\x1bP0;1;0q\"1;1;400;240", 0), 0u) << sixels.substr(0, 60);
    presenter.set_graphics(TerminalGraphics{PictureMode::Kitty, false, 0, 0});
    // After the resize the redraw uses 100 x 30 cells, one row kept free, so it asks for 1000 x
    // 600.
    columns = 100, rows = 31;
    presenter.redraw();
    presenter.end_picture();
    using Size = std::pair<double, double>;
    // The sizes are asked by show_plot, the Kitty render and the sixel render (400 x 240 each),
    // then by the redraw.
    EXPECT_EQ(plot.asked, (std::vector<Size>{{400, 240}, {400, 240}, {400, 240}, {1000, 600}}));
    close(fds[1]);
    close(fds[0]);
}

// A terminal of 100 x 40 cells of 10 x 20 pixels (1000 x 800) whose largest
// sixel image is 400 x 300: the plot is drawn within it, centred in the
// area, and with a palette that fits its 16 colour registers. Kitty
// pictures know no such limit.
TEST(TerminalPresenter, SixelPicturesStayWithinTheTerminalsLimit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PictureTerminal terminal{{}, {}, [&] { return fds[1]; }, [](int& c, int& r) { c = 100, r = 40; },
                             [](int& w, int& h) { w = 1000, h = 800; }, {}};
    TerminalPresenter presenter(terminal, {"TERM=xterm-256color"});
    TerminalGraphics sixels{PictureMode::Sixels, false, 10, 20};
    sixels.sixel_max_width = 400, sixels.sixel_max_height = 300, sixels.colour_registers = 16;
    presenter.set_graphics(sixels);
    render::SmoothRenderer renderer({});
    presenter.set_smooth_renderer(&renderer);
    plot::PlotPicture many_colours;
    for (int c = 1; c < 16; ++c) {
        many_colours.set_color(c);
        many_colours.move_to(10, 5 * c);
        many_colours.line_to(130, 5 * c + 3);
    }
    test_support::FixedRecorder plot(many_colours);
    const std::vector<unsigned char> screen(64 * 48 * 3, 90);
    // The area is 1000 x 780 pixels; the 400 x 300 limit is 40 x 15 cells of it.
    const CellArea area{0, 0, 100, 39};
    // 40 x 15 cells are within the limit: the picture is laid out for them, 400 x 300.
    const std::string text = presenter.render_plot(plot, area);
    // The picture is centred: top (39 - 15) / 2 = 12 and left (100 - 40) / 2 = 30, which is row
    // 13, column 31 counted from 1.
    EXPECT_EQ(text.rfind("\x1b[13;31H\x1bP0;1;0q\"1;1;400;300", 0), 0u) << text.substr(0, 40);
    // 16 registers allow colour definitions #0 to #15 only.
    EXPECT_EQ(text.find("#16;"), std::string::npos) << "a colour past the registers";
    EXPECT_NE(text.find("#15;"), std::string::npos);
    // The graphics screen's picture (classic) is kept within it too.
    presenter.set_classic(true);
    // The classic path sends the 64 x 48 screen buffer, and its raster size must also stay within
    // 400 x 300.
    const std::string classic = presenter.render_image(64, 48, screen.data(), area);
    const std::size_t raster = classic.find("\"1;1;");
    ASSERT_NE(raster, std::string::npos);
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(classic.c_str() + raster, "\"1;1;%d;%d", &width, &height), 2);
    EXPECT_LE(width, 400);
    EXPECT_LE(height, 300);
    presenter.set_classic(false);
    TerminalGraphics kitty = sixels;
    kitty.mode = PictureMode::Kitty;
    presenter.set_graphics(kitty);
    presenter.render_plot(plot, area);
    using Size = std::pair<double, double>;
    // The sizes are the sixel 400 x 300 and the Kitty picture of the whole area; render_image adds
    // none.
    EXPECT_EQ(plot.asked, (std::vector<Size>{{400, 300}, {1000, 780}}));
    close(fds[1]);
    close(fds[0]);
}

TEST(TerminalPresenter, AHugeTerminalGetsAPictureOfBoundedSize) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A tty claiming 65535 x 65535 cells and pixels, and a terminal whose
    // answers were absurd.
    PictureTerminal terminal{{}, {}, [&] { return fds[1]; }, [](int& c, int& r) { c = 65535, r = 65535; },
                             [](int& w, int& h) { w = 65535, h = 65535; }, {}};
    TerminalPresenter presenter(terminal, {"TERM=xterm-256color"});
    // A cell of 100000 pixels is not believed, and the tty's 65535 pixels over 65535 cells are 1
    // pixel a cell.
    presenter.set_graphics(TerminalGraphics{PictureMode::Kitty, false, 100000, 100000});
    render::SmoothRenderer renderer({});
    presenter.set_smooth_renderer(&renderer);
    test_support::FixedRecorder plot;
    plot.fail = true;  // nothing is drawn: only the size asked for counts
    presenter.render_plot(plot, {0, 0, 65535, 65535});
    // Even a 65535 x 65535 cell area gives one request, with both sides within kMaxPictureSide.
    ASSERT_EQ(plot.asked.size(), 1u);
    EXPECT_LE(plot.asked[0].first, kMaxPictureSide);
    EXPECT_LE(plot.asked[0].second, kMaxPictureSide);
    close(fds[1]);
    close(fds[0]);
}

}  // namespace
}  // namespace kelvorin::terminal_pictures
