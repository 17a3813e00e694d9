/*
 * Tests ChafaPresenter. Its picture mode is chosen from environment strings handed to it. Its
 * terminal callbacks must be called once each, in order. Its output goes to a pipe standing in for
 * the tty, and the test reads that pipe back.
 */
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/chafa_presenter.h"

namespace kelvorin::platform {
namespace {

TEST(ChafaPresenter, ImageModeFollowsTheTerminal) {
    // Each case gives the environment strings and the mode expected from them; with TMUX set under
    // a screen terminal, the presenter falls back to symbols.
    struct Case { std::vector<std::string> env; PictureMode mode; } cases[] = {
        {{"TERM=xterm-kitty"}, PictureMode::Kitty},
        {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, PictureMode::Iterm2},
        {{"TERM=mlterm"}, PictureMode::Sixels},
        {{"TERM=screen-256color", "TMUX=/tmp/tmux-0/default,1,0"}, PictureMode::Symbols},
    };
    for (const auto& c : cases) EXPECT_EQ(ChafaPresenter({}, c.env).mode(), c.mode) << c.env[0];
}

TEST(ChafaPresenter, ShowsOnTheTtyBetweenLeavingAndComingBack) {
    int fds[2];
    // The write end stands in for the terminal's descriptor. Nothing is read until all drawing is
    // done, so the whole output has to fit in the pipe's buffer.
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::string> calls;
    PictureTerminal terminal{[&] { calls.push_back("leave"); }, [&] { calls.push_back("back"); },
                             [&] { return fds[1]; }, [](int& c, int& r) { c = 40, r = 12; },
                             [](int& w, int& h) { w = 0, h = 0; }};
    ChafaPresenter presenter(terminal, {"TERM=xterm-256color"});
    std::vector<unsigned char> rgb(64 * 48 * 3, 0);
    for (int i = 0; i < 64; ++i) rgb[static_cast<size_t>((24 * 64 + i) * 3 + 1)] = 255;  // a green line
    presenter.show_picture(64, 48, rgb.data());
    presenter.redraw();  // a resize: drawn again, the console is not left twice
    presenter.end_picture();
    // A second end_picture must not call "back" again.
    presenter.end_picture();
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "back"}));
    // Closing the write end lets read return 0 once the buffered output is drained.
    close(fds[1]);
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    // rfind at position 0 tests for a prefix: the output must begin with cursor-home and
    // clear-screen.
    EXPECT_EQ(written.rfind("\x1b[H\x1b[2J", 0), 0u);
    EXPECT_GT(written.size(), 100u);
    // Symbols mode: at most the 11 rows asked for, each ended by a line feed.
    const std::string once = written.substr(0, written.size() / 2);
    EXPECT_LE(std::count(once.begin(), once.end(), '\n'), 11);
}

}  // namespace
}  // namespace kelvorin::platform
