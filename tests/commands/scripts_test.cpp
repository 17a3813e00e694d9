// The built program as a Unix tool in scripts: exit status, FILE:LINE before
// the messages of command-file lines, standard input read by command-file
// line rules, --quiet.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/harness.h"

namespace kelvorin {
namespace {

using testing::TemporaryDirectory;

struct ScriptRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with the given arguments (shell words) in the current
// directory, input on standard input, without a KELVORIN directory.
ScriptRun run_program_with(const std::string& arguments, const std::string& input, TemporaryDirectory& dir) {
    dir.write("stdin.txt", input);
    const std::string command = std::string("env -u KELVORIN ") + KELVORIN_TEST_BINARY_DIR "/kelvorin " + arguments +
                                " <stdin.txt >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    ScriptRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = dir.read("stdout.txt");
    run.err = dir.read("stderr.txt");
    return run;
}

TEST(ScriptExitStatus, ErrorsGiveOneAndTheRunGoesOn) {
    struct Case {
        const char* what;
        const char* arguments;
        const char* input;
        int status;
        const char* err_holds;
    };
    const std::vector<Case> cases = {
        {"clean script", "--batch --png p%d.png", "Y=SIN(X)\nPLOT\nTAB\nCALC 1\nSAVE s\nRESET\nEXIT\n", 0, "Save completed"},
        {"unknown command", "--batch", "FOO\nDISPLAY 7\n", 1, "Unrecognized command\n7\n"},
        {"bad expression", "--batch", "Y=SIN(\n", 1, "Missing right parenthesis"},
        {"missing DO file", "--batch", "DO nonexist\nDISPLAY 7\n", 1, "Unable to open file nonexist.FUN\n7\n"},
        {"failing plot", "--batch", "Y=1/X\nDOMAIN -1,1\nNUMPOINTS 3\nPLOT\n", 1, "division by zero"},
        {"unwritable picture", "--batch --png missing/p.png", "Y=X\nPLOT\n", 1, "Unable to write file missing/p.png"},
        {"error before EXIT", "--batch", "FOO\nEXIT\n", 1, "Unrecognized command"},
        {"missing command file", "--batch nothere", "", 1, "Unable to open file nothere.FUN"},
    };
    TemporaryDirectory dir;
    for (const Case& c : cases) {
        const ScriptRun run = run_program_with(c.arguments, c.input, dir);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.err_holds), std::string::npos) << c.what << "\n" << run.err;
    }
}

// Bad usage: one line naming what was wrong and a pointer to --help on
// standard error, nothing on standard output, status 2, nothing run.
TEST(ScriptExitStatus, BadUsageIsOneLineAndAPointerToTheHelp) {
    struct Case {
        const char* arguments;
        const char* first_line;
    };
    const std::vector<Case> cases = {
        {"--batch --frobnicate", "kelvorin: unknown option '--frobnicate'"},
        {"-z --batch", "kelvorin: unknown option '-z'"},
        {"--batch --png", "kelvorin: option '--png' needs a file name pattern"},
        {"--batch --svg ''", "kelvorin: --svg needs a file name pattern, not an empty one"},
        {"--batch --size", "kelvorin: option '--size' needs WIDTHxHEIGHT, each from 1 to 16384"},
        {"--batch --png p.png --size 0x10", "kelvorin: --size needs WIDTHxHEIGHT, each from 1 to 16384, not '0x10'"},
        {"--batch --text - --cells 10by5", "kelvorin: --cells needs COLUMNSxROWS, each from 1 to 2000, not '10by5'"},
        {"--batch --color=sometimes", "kelvorin: --color takes auto, always or never, not 'sometimes'"},
        {"--batch --png - --pdf -", "kelvorin: only one picture format can be written to standard output (-)"},
        {"--png - --svg - --pdf -", "kelvorin: only one picture format can be written to standard output (-)"},
        // What the user typed is quoted with its control characters shown, never sent to the terminal.
        {"--batch '--\x1b[2Jx'", "kelvorin: unknown option '--^[[2Jx'"},
    };
    TemporaryDirectory dir;
    for (const Case& c : cases) {
        const ScriptRun run = run_program_with(c.arguments, "Y=X\nPLOT\nDISPLAY 7\n", dir);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err, std::string(c.first_line) + "\nTry 'kelvorin --help' for more information.\n")
            << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    for (const char* help : {"--help", "-h", "--batch --help"}) {
        const ScriptRun run = run_program_with(help, "DISPLAY 7\n", dir);
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(run.out.rfind("Usage: kelvorin ", 0), 0u) << help;
        EXPECT_EQ(run.err, "") << help;
    }
}

TEST(ScriptMessages, CommandFileLinesArePlacedAsFileAndLine) {
    TemporaryDirectory dir;
    dir.write("outer.fun",
              "DISPLAY 1\n"
              "DO sub/inner\n"
              "FOO\n"
              "Y=SIN(X)+ -\n"
              "  (1\n" +
                  std::string(200, ' ') + "DISPLAY 6\n"  // too long a line: refused whole
                  "BAR\n");
    dir.write("sub/inner.fun", "! the first line is a comment\nBAZ\n");
    const ScriptRun run = run_program_with("--batch outer", "QUX\n", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "outer.fun:1: 1\n"
              "sub/inner.fun:2: Unrecognized command\n"
              "outer.fun:3: Unrecognized command\n"
              "outer.fun:4: Missing right parenthesis\n"  // a continued command is placed at its first line
              "outer.fun:6: Command line is too long\n"
              "outer.fun:7: Unrecognized command\n"
              "Unrecognized command\n");  // standard input has no place
}

// Standard input: 98-character lines and continuation as in a command file,
// while its lines still count as typed (reset and data-file notices show).
TEST(ScriptInput, LongAndContinuedLinesAsInAFileButTyped) {
    TemporaryDirectory dir;
    dir.write("d.dat", "1 2\n3 4\n");
    std::string long_line = "Y1=X";
    while (long_line.size() < 95) long_line += "+0";
    const std::string input = "RESET\nDATA d\nDOMAIN 0,1\nNUMPOINTS 2\n" + long_line + "\nY2=X -\n+1\nTAB\n";
    const ScriptRun run = run_program_with("--batch", input, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Kelvorin has been reset\n2 data values read\n");
    EXPECT_NE(run.out.find("   1          1.000         1.000         2.000\n"), std::string::npos) << run.out;

    const ScriptRun quiet = run_program_with("--batch -q", input, dir);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, run.out);
}

// Each message's catalogue kind decides both the exit status and what
// --quiet keeps: information is dropped (with the title line that goes with
// it), an error is kept and fails the run.
TEST(ScriptMessages, KindDecidesQuietAndExitStatus) {
    struct Case {
        const char* input;
        const char* err;
        bool error;
    };
    const std::vector<Case> cases = {
        {"CALC 1/0\n", "Attempt to divide by zero\n", true},
        {"NUMPOINTS 1\n", "The minimum acceptable value is 2\n", true},
        {"DISPLAY Hello\n", "Hello\n", false},
        {"TITLE Waves\nY=X\nNUMPOINTS 20\nTAB\n", "Computing...\nWaves\n", false},
        {"Y=X\nSAVE s\n", "Save completed\n", false},
        {"DATA d\n", "2 data values read\n", false},
        {"RESET\n", "Kelvorin has been reset\n", false},
        {"FOO\n", "Unrecognized command\n", true},
        {"Y=SIN(\n", "Missing right parenthesis\n", true},
        {"Y=1/X\nDOMAIN -1,1\nNUMPOINTS 3\nTAB\n", "Attempted division by zero\n", true},
        {"DO nonexist\n", "Unable to open file nonexist.FUN\n", true},
    };
    TemporaryDirectory dir;
    dir.write("d.dat", "1 2\n3 4\n");
    for (const Case& c : cases) {
        const ScriptRun run = run_program_with("--batch", c.input, dir);
        EXPECT_EQ(run.err, c.err) << c.input;
        EXPECT_EQ(run.status, c.error ? 1 : 0) << c.input;
        const ScriptRun quiet = run_program_with("--batch -q", c.input, dir);
        EXPECT_EQ(quiet.err, c.error ? c.err : "") << c.input;
        EXPECT_EQ(quiet.status, run.status) << c.input;
    }
}

TEST(ScriptMessages, QuietKeepsErrorsOnlyWithTheirPlace) {
    TemporaryDirectory dir;
    dir.write("job.fun", "TITLE Waves\nY=SIN(X)\nPLOT\nCALC 1\nSAVE s\nFOO\n");
    const ScriptRun run = run_program_with("--batch --quiet --png p%d.png job", "RESET\nY=SIN(\n", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "job.fun:6: Unrecognized command\nMissing right parenthesis\n");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "p1.png"));
}

}  // namespace
}  // namespace kelvorin
