// Runs the real program in a detached tmux pane of 80 x 25 and drives it
// with keys: title screen, start-up messages, a command, F4, an example, and
// Escape back to a clean shell. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "program/tmux_pane.h"
#include "support/scratch_files.h"
#include "support/scratch_files.h"

namespace {

using kelvorin::test_support::run;
using kelvorin::test_support::TmuxPane;

TEST(TerminalSession, ConsoleRunsInARealTerminalAndGivesItBack) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
    ASSERT_TRUE(std::filesystem::exists(program));
    // An empty directory, so no KELVORIN.INI is found.
    const kelvorin::test_support::ScratchDirectory scratch("tmux");
    const std::filesystem::path& dir = scratch.path;

    TmuxPane pane("console");
    pane.tmux("-f /dev/null new-session -d -s kt -x 80 -y 25 "
              "\"env -u KELVORIN -u LANG -u LC_ALL -u LC_CTYPE PS1='shell-ready> ' sh\"");
    ASSERT_TRUE(pane.wait_for("shell-ready>")) << pane.capture();
    pane.keys("-l 'cd " + dir.string() + " && clear && " + program + "; echo status=$?'");
    pane.keys("Enter");

    ASSERT_TRUE(pane.wait_for("K E L V O R I N")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("Version 3.3"));
    pane.keys("x");
    ASSERT_TRUE(pane.wait_for("Press ESC to exit from Kelvorin to the shell.")) << pane.capture();
    std::string screen = pane.capture();
    EXPECT_NE(screen.find("Enter function definition or Kelvorin commands."), std::string::npos);
    EXPECT_NE(screen.find("Press F3 if you need help.  Press F5 to run an example."), std::string::npos);
    EXPECT_NE(screen.find("\u250C\u2500"), std::string::npos) << screen;  // the frame's corner
    EXPECT_NE(screen.find(" Kelvorin "), std::string::npos);
    EXPECT_NE(screen.find("F5=Run example"), std::string::npos);

    pane.keys("-l 'calc 2+3'");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("\u2502" "5 ")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("calc 2+3"));

    // TAB on the terminal: the table is shown full-screen, a key returns.
    pane.keys("-l 'y=x'");
    pane.keys("Enter");
    pane.keys("-l 'num 3'");
    pane.keys("Enter");
    pane.keys("-l tab");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("any other key returns")) << pane.capture();
    EXPECT_NE(pane.capture().find("6.283"), std::string::npos) << pane.capture();
    pane.keys("q");
    ASSERT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();

    // Too small a terminal shows a notice; back at 80 x 25 the console returns.
    pane.tmux("resize-window -t kt -x 60 -y 20");
    EXPECT_TRUE(pane.wait_for("Kelvorin needs a terminal of at least 80 x 25")) << pane.capture();
    pane.tmux("resize-window -t kt -x 80 -y 25");
    EXPECT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();

    pane.keys("F4");
    ASSERT_TRUE(pane.wait_for("Kelvorin has been reset")) << pane.capture();

    // F5 types the first example; its PLOT line shows the picture in place
    // of the console and waits for a key; after it the console comes back.
    pane.keys("F5");
    EXPECT_TRUE(pane.wait_until_gone(" Kelvorin ")) << pane.capture();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pane.keys("Space");
    ASSERT_TRUE(pane.wait_for("! Press F5 again for another example")) << pane.capture();
    screen = pane.capture();
    EXPECT_NE(screen.find("TITLE Damped oscillations"), std::string::npos) << screen;
    EXPECT_NE(screen.find("F5=Run example"), std::string::npos) << screen;

    // Alt with a key is not Escape: the program goes on.
    pane.keys("M-x");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(pane.capture().find("F5=Run example"), std::string::npos) << pane.capture();

    pane.keys("Escape");
    ASSERT_TRUE(pane.wait_for("status=0")) << pane.capture();
    EXPECT_TRUE(pane.wait_for("shell-ready>"));
    screen = pane.capture();
    // The console is gone: no frame left on the shell's screen.
    EXPECT_EQ(screen.find("\u2502"), std::string::npos) << screen;
}

// A terminal that cannot place the cursor is left as it was: the screen
// keeps the shell's text, the modes are unchanged, and one line says why.
TEST(TerminalSession, TerminalWithoutCursorPlacingIsLeftAlone) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
    TmuxPane pane("dumb");
    pane.tmux("-f /dev/null new-session -d -s kt -x 80 -y 25 \"env PS1='shell-ready> ' sh\"");
    ASSERT_TRUE(pane.wait_for("shell-ready>")) << pane.capture();
    pane.keys("-l 'echo kept-text; m=$(stty -g); TERM=dumb " + program +
              "; echo status=$?; [ \"$m\" = \"$(stty -g)\" ] && echo modes kept'");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for("\nmodes kept")) << pane.capture();
    const std::string screen = pane.capture();
    EXPECT_NE(screen.find("kept-text\nkelvorin: the terminal \"dumb\" cannot place the cursor"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("use --batch"), std::string::npos) << screen;
    EXPECT_NE(screen.find("status=2"), std::string::npos) << screen;
}

// --text - on a terminal: the plot fills the terminal but for a row left
// for the prompt, coloured unless NO_COLOR is set.
TEST(TerminalSession, TextPlotTakesTheTerminalsSizeAndColours) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
    const kelvorin::test_support::ScratchDirectory scratch("text");  // outlives the panes running in it
    for (const std::string no_colour : {"", "1"}) {
        SCOPED_TRACE("NO_COLOR=" + no_colour);
        scratch.write("run.sh", "printf 'TITLE Waves\\nY=SIN(X)\\nPLOT\\n' | NO_COLOR=" + no_colour + " " + program +
                                    " --batch -q --text -\nprintf end-of-run\nsleep 60\n");
        TmuxPane pane("text" + no_colour);
        pane.tmux("-f /dev/null new-session -d -s kt -x 100 -y 30 \"cd " + scratch.path.string() + " && sh run.sh\"");
        ASSERT_TRUE(pane.wait_for("end-of-run")) << pane.capture();
        const std::string screen = pane.capture();
        const int rows = std::atoi(pane.tmux("display -p -t kt '#{pane_height}'").c_str());
        ASSERT_GT(rows, 25);
        EXPECT_EQ(std::count(screen.begin(), screen.begin() + static_cast<long>(screen.find("end-of-run")), '\n'),
                  rows - 1)
            << screen;
        EXPECT_NE(screen.find("Waves"), std::string::npos) << screen;
        const bool coloured = pane.capture_with_colours().find("\x1b[") != std::string::npos;
        EXPECT_EQ(coloured, no_colour.empty());
    }
}

// A signal that ends the program still gives the terminal back: the
// termios modes come back and the shell's screen returns.
TEST(TerminalSession, FatalSignalsRestoreTheTerminal) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
    const kelvorin::test_support::ScratchDirectory scratch("tmux-signal");
    const std::filesystem::path& dir = scratch.path;
    const std::filesystem::path pid_file = dir / "pid";
    // TRAP is how a failed allocation inside the picture libraries ends.
    for (const char* signal_name : {"TERM", "SEGV", "QUIT", "USR1", "XCPU", "TRAP"}) {
        SCOPED_TRACE(signal_name);
        std::filesystem::remove(pid_file);
        TmuxPane pane(signal_name);
        pane.tmux("-f /dev/null new-session -d -s kt -x 80 -y 25 \"env -u KELVORIN PS1='shell-ready> ' sh\"");
        ASSERT_TRUE(pane.wait_for("shell-ready>")) << pane.capture();
        pane.keys("-l 'cd " + dir.string() + " && clear && sh -c \"echo \\$\\$ > pid; exec " + program +
                  " x\"; echo status=$?; stty -a | grep -q -- \" icanon\" && stty -a | grep -q -- \" echo \" && echo tty-sane'");
        pane.keys("Enter");
        ASSERT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();
        std::string pid;
        for (int i = 0; i < 100 && pid.empty(); ++i) {
            pid = run("cat " + pid_file.string() + " 2>/dev/null");
            if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(pid.empty());
        run(std::string("kill -") + signal_name + " " + pid);
        ASSERT_TRUE(pane.wait_for("status=")) << pane.capture();
        EXPECT_TRUE(pane.wait_for("tty-sane")) << pane.capture();
        EXPECT_EQ(pane.capture().find("F5=Run example"), std::string::npos) << pane.capture();
    }
}

}  // namespace
