// The console on a pseudo-terminal of 200 x 60 cells whose terminal answers
// the picture queries with absurd sizes or endless answers, or with a
// largest sixel image: the live plot and the F1 picture are drawn at a
// bounded size (within that largest image, centred), nothing of the answers
// reaches the editor as keys, and the program ends with the terminal as it
// found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "program/pty_program.h"
#include "support/terminal_picture_frames.h"
#include "support/scratch_files.h"

namespace {

using kelvorin::test_support::decode_pictures;
using kelvorin::test_support::DecodedPicture;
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
    // The terminal is 200 x 60 cells and tells no pixel size: cells are 10 x
    // 20 pixels, so no picture is wider than 2000 or higher than 1200 unless
    // the terminal shows less.
    struct Case { const char* what; std::string answer; int widest, highest; } cases[] = {
        {"absurd cell and window sizes", "\x1b[4;100000;100000t\x1b[6;100000;100000t\x1b[?62;4c", 2000, 1200},
        {"cell of 4000 pixels, window of 30000", "\x1b[4;30000;30000t\x1b[6;4000;4000t\x1b[?62;4c", 2000, 1200},
        // An image answer of 100 KB, then one never terminated.
        {"endless answers", "\x1b_Gi=31;" + endless + "\x1b\\\x1b[?62;4c\x1b_Gi=31;" + endless, 2000, 1200},
        // xterm's default largest sixel image: a larger one would not show at all.
        {"sixel images of at most 1000 x 1000", "\x1b[?2;0;1000;1000S\x1b[?1;0;1024S\x1b[?63;4c", 1000, 1000},
        {"absurd sixel limit and registers", "\x1b[?2;0;1;99999999S\x1b[?1;0;99999999999S\x1b[?2;0;S\x1b[?62;4c",
         2000, 1200},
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
                EXPECT_LE(width, c.widest);
                EXPECT_LE(height, c.highest);
            }
            // The plot over the whole terminal (less the status row) is
            // centred in it, whatever limits its size.
            const std::vector<DecodedPicture> shown = decode_pictures(program.output, from);
            ASSERT_FALSE(shown.empty());
            const DecodedPicture& plot = shown.back();
            EXPECT_TRUE(plot.complete);
            EXPECT_NEAR(plot.column * 10 + plot.width / 2, 2000 / 2, 10);
            EXPECT_NEAR(plot.row * 20 + plot.height / 2, 59 * 20 / 2, 20);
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

// The terminal's answer to OSC 11 (its background colour), given with the
// other answers, decides the live plot's shades: a light background gets
// the dark shade of each hue (green as 32), a dark one, none or a garbled
// answer the bright shades (92).
TEST(TerminalBackground, TheAnswerToOsc11ChoosesLightOrDarkShades) {
    struct Case { const char* what; std::string answer; const char* curve; } cases[] = {
        {"light", "\x1b]11;rgb:ffff/ffff/dddd\x1b\\\x1b[?62c", "\x1b[32m\xe2"},
        {"dark", "\x1b]11;rgb:0000/2b2b/3636\x07\x1b[?62c", "\x1b[92m\xe2"},
        {"none", "\x1b[?62c", "\x1b[92m\xe2"},
        {"garbage", "\x1b]11;rgb:ff/zz/00\x1b\\\x1b]11;rgb:fff\x1b\\\x1b]11;#ffffff\x1b\\\x1b[?62c", "\x1b[92m\xe2"},
    };
    const kelvorin::test_support::ScratchDirectory scratch("background");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As above, an answer that comes too late on a busy machine counts
        // as none: such a run is tried again.
        for (int attempt = 1;; ++attempt) {
            PtyProgram program(scratch.path, PtySize{200, 60});
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(program.wait_for("Press any key")) << program.output;
            std::size_t from = program.output.size();
            program.type(" ");
            ASSERT_TRUE(program.wait_for("\x1b]11;?", from)) << program.output.substr(from);
            program.type(c.answer);
            program.settle();
            from = program.output.size();
            program.type("Y=SIN(X)\r");
            const bool shaded = program.wait_for(c.curve, from, 5);
            if (!shaded && attempt < 3) continue;
            EXPECT_TRUE(shaded) << program.output.substr(from, 400);
            program.type("\x1b");
            EXPECT_EQ(program.wait_end(), 0);
            break;
        }
    }
}

// A terminal that reports an absurd size (and no pixels) is used as if it
// were 2000 x 1000 cells at most: the console, the live plot beside it and
// the plot over the whole terminal come up within bounded memory and time,
// and the console says so.
TEST(HostileTerminal, AbsurdSizesAreUsedUpToALimit) {
    const kelvorin::test_support::ScratchDirectory scratch("huge");
    struct Case {
        unsigned short columns, rows;
        const char* note;
    };
    const Case cases[] = {
        {65535, 65535, "The terminal is 65535 x 65535 characters: Kelvorin uses 2000 x 1000 of it"},
        {3000, 200, "The terminal is 3000 x 200 characters: Kelvorin uses 2000 x 200 of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        PtyProgram program(scratch.path, PtySize{c.columns, c.rows}, {}, "screen-256color");
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.wait_for("Press any key", 0, 30)) << program.output.substr(0, 400);
        program.type(" ");
        ASSERT_TRUE(program.wait_for(c.note, 0, 30)) << program.output.substr(0, 400);
        // The live plot beside the console, then the plot over the terminal.
        program.type("Y=SIN(X)\r");
        program.settle(1000);
        std::size_t from = program.output.size();
        program.type("\x1bOP");
        ASSERT_TRUE(program.wait_for("\xe2\xa1", from, 30));  // braille dots
        program.settle(1000);
        ASSERT_TRUE(program.running());
        // The cursor never goes past the rows and columns in use.
        static const std::regex place("\x1b\\[([0-9]+);([0-9]+)H");
        int furthest_row = 0, furthest_column = 0;
        for (auto it = std::sregex_iterator(program.output.begin(), program.output.end(), place);
             it != std::sregex_iterator(); ++it) {
            furthest_row = std::max(furthest_row, std::stoi((*it)[1]));
            furthest_column = std::max(furthest_column, std::stoi((*it)[2]));
        }
        EXPECT_LE(furthest_row, std::min<int>(c.rows, 1000));
        EXPECT_LE(furthest_column, std::min<int>(c.columns, 2000));
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(program.peak_kilobytes(), 300 * 1024);
#endif
        program.type("\x1b");
        program.settle();
        program.type("\x1b");
        EXPECT_EQ(program.wait_end(30), 0);
    }
}

}  // namespace
