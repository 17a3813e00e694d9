// The console on a pseudo-terminal of 200 x 60 cells whose terminal answers
// the picture queries with absurd sizes or endless answers: the live plot and
// the F1 picture are drawn at a bounded size, nothing of the answers reaches
// the editor as keys, and the program ends with the terminal as it found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "program/pty_program.h"
#include "support/scratch_files.h"

namespace {

using kelvorin::test_support::PtyProgram;
using kelvorin::test_support::PtySize;

// The pixel sizes of the sixel pictures written after from.
std::vector<std::pair<int, int>> sixel_sizes(const std::string& output, std::size_t from) {
    std::vector<std::pair<int, int>> sizes;
    static const std::regex raster("\x1bP[0-9;]*q\"1;1;([0-9]+);([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin() + static_cast<long>(from), output.end(), raster);
         it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return sizes;
}

TEST(HostileTerminal, AbsurdAnswersGiveBoundedPicturesAndNoKeys) {
    const std::string endless(100000, 'A');
    struct Case { const char* what; std::string answer; } cases[] = {
        {"absurd cell and window sizes", "\x1b[4;100000;100000t\x1b[6;100000;100000t\x1b[?62;4c"},
        {"cell of 4000 pixels, window of 30000", "\x1b[4;30000;30000t\x1b[6;4000;4000t\x1b[?62;4c"},
        // An image answer of 100 KB, then one never terminated.
        {"endless answers", "\x1b_Gi=31;" + endless + "\x1b\\\x1b[?62;4c\x1b_Gi=31;" + endless},
    };
    const kelvorin::test_support::ScratchDirectory scratch("hostile");
    const std::filesystem::path& dir = scratch.path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answers must come within the program's short wait for them; on
        // a busy machine they may come late, and the program then rightly
        // takes the terminal for one without images. Such a run is tried again.
        for (int attempt = 1;; ++attempt) {
            PtyProgram program(dir, PtySize{200, 60});
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(program.wait_for("Press any key")) << program.output;
            std::size_t from = program.output.size();
            // The console opens, and the live view beside it asks the terminal
            // what it can show.
            program.type(" ");
            ASSERT_TRUE(program.wait_for("\x1b[14t", from)) << program.output.substr(from);
            program.type(c.answer);
            // Keys typed while an answer is still open belong to it: the first
            // key waits until the answer has been given up.
            program.settle();
            from = program.output.size();
            program.type("Y=SIN(X)\r");
            // The live plot beside the console.
            if (!program.wait_for("\x1bP", from, 5)) {
                ASSERT_TRUE(program.running());
                ASSERT_LT(attempt, 3) << "no sixel picture: " << program.output.substr(from, 400);
                continue;
            }
            program.settle();
            from = program.output.size();
            program.type("\x1bOP");  // F1: the plot over the whole terminal
            ASSERT_TRUE(program.wait_for("\x1b\\", from)) << program.output.substr(from, 200);
            program.settle();
            ASSERT_TRUE(program.running());
            for (const auto& [width, height] : sixel_sizes(program.output, 0)) {
                EXPECT_LE(width, 200 * 10);
                EXPECT_LE(height, 60 * 20);
            }
            EXPECT_FALSE(sixel_sizes(program.output, from).empty());
            program.type("\x1b");  // back to the console
            program.settle();
            program.type("\x1b");  // Escape in the console ends the program
            EXPECT_EQ(program.wait_end(), 0);
            EXPECT_EQ(program.output.find("Unrecognized command"), std::string::npos);
            const termios modes = program.modes();
            EXPECT_NE(modes.c_lflag & ICANON, 0u);
            EXPECT_NE(modes.c_lflag & ECHO, 0u);
            break;
        }
    }
}

}  // namespace
