// Ctrl-Z and Ctrl-C in the real console, in a tmux pane with a shell that
// has job control: after Ctrl-Z and fg the screen shows what it showed (the
// picture in the plot view, the live plot beside the console); Ctrl-C while
// command files run stops them and the session goes on, while Ctrl-C at the
// editor still ends the program. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "program/tmux_pane.h"
#include "support/scratch_files.h"

namespace {

using kelvorin::test_support::run;
using kelvorin::test_support::TmuxPane;

constexpr const char* kFrameCorner = "\u250C\u2500";
// The y axis of a plot drawn in braille: the console itself has none.
constexpr const char* kPlotAxis = "\u2847";

class ConsoleSignals : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        pane_.tmux("-f /dev/null new-session -d -s kt -x 130 -y 36 \"cd " + scratch_.path.string() +
                   " && env -u KELVORIN PS1='shell-ready> ' bash --norc --noprofile -i\"");
        ASSERT_TRUE(pane_.wait_for("shell-ready>")) << pane_.capture();
        pane_.keys(std::string("-l '") + KELVORIN_TEST_BINARY_DIR "/kelvorin'");
        pane_.keys("Enter");
        ASSERT_TRUE(pane_.wait_for("K E L V O R I N")) << pane_.capture();
        pane_.keys("x");
        ASSERT_TRUE(pane_.wait_for("F5=Run example")) << pane_.capture();
    }
    void type(const std::string& line) {
        pane_.keys("-l '" + line + "'");
        pane_.keys("Enter");
    }
    // The program has ended with this status, and the shell has the terminal.
    void expect_ended_with(int status) {
        ASSERT_TRUE(pane_.wait_until_gone(kFrameCorner)) << pane_.capture();
        pane_.keys("-l 'echo status=$?'");
        pane_.keys("Enter");
        EXPECT_TRUE(pane_.wait_for("status=" + std::to_string(status))) << pane_.capture();
    }
    // Ctrl-Z, a shell command that shows the terminal's modes are the
    // shell's again, then fg.
    void stop_and_continue() {
        pane_.keys("C-z");
        ASSERT_TRUE(pane_.wait_for("Stopped")) << pane_.capture();
        pane_.keys("-l 'echo typed-$((40+2))'");
        pane_.keys("Enter");
        ASSERT_TRUE(pane_.wait_for("typed-42")) << pane_.capture();
        pane_.keys("-l fg");
        pane_.keys("Enter");
    }

    kelvorin::test_support::ScratchDirectory scratch_{"signals"};
    TmuxPane pane_{"signals"};
};

TEST_F(ConsoleSignals, AfterCtrlZAndFgTheScreenIsAsItWas) {
    type("Y1=SIN(X)");
    ASSERT_TRUE(pane_.wait_for(kPlotAxis)) << pane_.capture();
    // In the plot view: the picture comes back, not the console, and the
    // view still takes keys.
    pane_.keys("F1");
    ASSERT_TRUE(pane_.wait_until_gone("F5=Run example")) << pane_.capture();
    stop_and_continue();
    ASSERT_TRUE(pane_.wait_for(kPlotAxis)) << pane_.capture();
    EXPECT_EQ(pane_.capture().find(kFrameCorner), std::string::npos) << pane_.capture();
    pane_.keys("t");
    ASSERT_TRUE(pane_.wait_for("Y1  X 0  Y 0")) << pane_.capture();
    pane_.keys("Escape");
    pane_.keys("Escape");
    ASSERT_TRUE(pane_.wait_for("F5=Run example")) << pane_.capture();
    // At the console: the console and the live plot beside it.
    stop_and_continue();
    ASSERT_TRUE(pane_.wait_for("F5=Run example")) << pane_.capture();
    ASSERT_TRUE(pane_.wait_for(kPlotAxis)) << pane_.capture();
    type("CALC 6*7");
    ASSERT_TRUE(pane_.wait_for("\u2502" "42 ")) << pane_.capture();
    pane_.keys("Escape");
    expect_ended_with(0);
}

TEST_F(ConsoleSignals, CtrlCStopsTheCommandFilesNotTheSession) {
    // A command file that never ends: a pipe fed for ever.
    const std::string feed = (scratch_.path / "feed").string();
    ASSERT_EQ(mkfifo(feed.c_str(), 0600), 0);
    run("(yes 'CALC 1' > '" + feed + "') >/dev/null 2>&1 &");
    type("DO feed");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane_.keys("C-c");
    ASSERT_TRUE(pane_.wait_for("Ctrl-C: the command files in progress are stopped")) << pane_.capture();
    // A file waiting for a key is stopped too, before its next line.
    scratch_.write("wait.fun", "DISPLAY waiting\nPAUSE\nDISPLAY after\n");
    type("DO wait");
    ASSERT_TRUE(pane_.wait_for("waiting")) << pane_.capture();
    pane_.keys("C-c");
    ASSERT_TRUE(pane_.wait_for("Ctrl-C: the command files in progress are stopped")) << pane_.capture();
    type("CALC 6*7");
    ASSERT_TRUE(pane_.wait_for("\u2502" "42 ")) << pane_.capture();
    EXPECT_EQ(pane_.capture().find("after"), std::string::npos);
    // At the editor Ctrl-C ends the program, as it always did.
    pane_.keys("C-c");
    expect_ended_with(130);
}

}  // namespace
