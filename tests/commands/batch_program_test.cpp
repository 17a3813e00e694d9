// The built kelvorin program in batch mode: standard streams and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "commands/harness.h"

extern char** environ;

namespace kelvorin {
namespace {

using test_support::read_file;
using testing::TemporaryDirectory;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};


// Runs the program in the current directory with input as standard input;
// standard output goes to stdout_path if given.
ProgramRun run_kelvorin(const std::vector<std::string>& arguments, const std::string& input,
                        std::string stdout_path = "") {
    const std::filesystem::path dir = std::filesystem::current_path();
    if (stdout_path.empty()) stdout_path = dir / "stdout.txt";
    std::ofstream(dir / "stdin.txt", std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir / "stdin.txt").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{KELVORIN_TEST_BINARY_DIR "/kelvorin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_file(dir / "stdout.txt");
    run.err = read_file(dir / "stderr.txt");
    return run;
}

TEST(BatchProgram, StandardInputTableAndMessages) {
    TemporaryDirectory dir;
    const ProgramRun run = run_kelvorin({"--batch"}, "y1 = x^2\nDOMAIN 0,1\nNUM 3\nCALC 2*3\nPAUSE\nDISPLAY hi\nHELP\nTAB\ngrid\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "hi\nParameter should be ON or OFF\n");
    EXPECT_EQ(run.out,
              "6\n"
              "\nPoint        X            Y1     "
              "\n-----   -----------   -----------\n"
              "   0          0.000         0.000\n"
              "   1          0.500         0.250\n"
              "   2          1.000         1.000\n");
}

TEST(BatchProgram, StartUpFileThenCommandFileThenInputThenExit) {
    TemporaryDirectory dir;
    dir.write("kelvorin.ini", "CALC 1\n");
    dir.write("job.fun", "CALC 2\nDO missing\nCALC 99\n");
    const ProgramRun run = run_kelvorin({"--batch", "job", "ignored"}, "CALC 3\nexit\nCALC 4\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "job.fun:2: Unable to open file missing.FUN\n");
    EXPECT_EQ(run.out, "1\n2\n3\n");
}

// CALCULATE's value is the answer a script asked for: one bare line on
// standard output that --quiet keeps, in order with the point tables, while
// its errors stay on standard error.
TEST(BatchProgram, CalculatedValuesGoToStandardOutput) {
    TemporaryDirectory dir;
    const ProgramRun run =
        run_kelvorin({"--batch", "-q"},
                     "CALC 2*PI\nCALC 1/0\nCALC -1E300*1E300\nCALC 1E300*1E300-1E300*1E300\nY=X\nNUM 2\nTAB\nCALC 1E-5\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("6.28319\n-INF\nNAN\n\nPoint ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - 7), "\n1E-05\n") << run.out;
    EXPECT_EQ(run.err.find("6.28319"), std::string::npos);
    EXPECT_NE(run.err.find("divide by zero"), std::string::npos) << run.err;
}

// Folding shows the messages of the functions it computes as it meets them,
// before the compilation's error; a failed elliptic integral still folds, to
// the 0 it delivered, so a definition holding one is kept.
TEST(BatchProgram, FoldingMessagesComeFirstAndEllipticDefinitionsAreKept) {
    TemporaryDirectory dir;
    const ProgramRun run = run_kelvorin(
        {"--batch"}, "CALC GAMMALN(1/0)\nCALC BETAI(2,1,1)+SQRT(-1)\nCALC EIC1(PI/2)\nY=EIC1(PI/2)+X\nNUM 2\nTAB\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Invalid argument to gammln function\nAttempt to divide by zero\n"
              "Invalid x value for BETAI function\nSquare root of negative number\n"
              "Invalid argument to EIC1 function\nInvalid argument to EIC1 function\n");
    EXPECT_EQ(run.out,
              "0\n"
              "\nPoint        X            Y1     "
              "\n-----   -----------   -----------\n"
              "   0          0.000         0.000\n"
              "   1          6.283         6.283\n");
}

// TAB's scaling uses the plot area that the last plot laid out (and its axes
// moved), not one laid out again for today's settings: after a plot with a
// title, the title's removal leaves the area 110 x 73 units.
TEST(BatchProgram, TableTraceUsesTheLastPlotsArea) {
    TemporaryDirectory dir;
    const ProgramRun run = run_kelvorin({"--batch"}, "Y=SIN(X)\nDB ON\nTITLE abc\nPLOT\nTITLE\nTAB\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::array<double, 4>> windows;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::array<double, 4> w{};
        if (std::sscanf(line.c_str(), "xwinmin=%lf, xwinmax=%lf, ywinmin=%lf, ywinmax=%lf", &w[0], &w[1], &w[2],
                        &w[3]) == 4)
            windows.push_back(w);
    }
    ASSERT_EQ(windows.size(), 2u) << run.out;
    for (const auto& w : windows) {
        EXPECT_NEAR(w[1] - w[0], 110.0, 1e-6) << run.out;
        EXPECT_NEAR(w[3] - w[2], 73.0, 1e-6) << run.out;
    }
}

// A line cut by a length limit never runs its cut text: here a SAVE would
// write a file under a shortened name.
TEST(BatchProgram, OverlongLinesAreRefusedWhole) {
    TemporaryDirectory dir;
    const std::string name = std::string(150, 'n');
    dir.write("job.fun", "SAVE " + name.substr(0, 80) + "-\n" + name.substr(80) + "-\n" + std::string(60, 'm') + "\n");
    // Standard input is read by the same rules.
    const std::string typed = "SAVE " + std::string(90, 't') + "-\n" + std::string(90, 'u') + "-\n" + std::string(60, 'v');
    const ProgramRun run = run_kelvorin({"--batch", "job"}, typed + "\nCALC 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "job.fun:1: Command line is too long\nCommand line is too long\n");
    EXPECT_EQ(run.out, "1\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        EXPECT_EQ(entry.path().filename().string().find(".FUN"), std::string::npos) << entry.path();
    }
}

// A line longer than 98 characters is refused whole wherever it comes from:
// none of its pieces runs (the CALC would print 47; the padded TITLE would
// be refused and then the SAVE run).
TEST(BatchProgram, LinesLongerThan98AreRefusedWholeFromFilesAndInput) {
    TemporaryDirectory dir;
    std::string sum = "CALC 1";
    for (int term = 1; term < 61; ++term) sum += "+1";
    const std::string title_then_save = "TITLE " + std::string(92, '.') + "SAVE pwn";
    const std::string definition = "Y=X" + std::string(94, ' ') + "+1";  // the tail would be lost
    const std::string lines = sum + "\n" + title_then_save + "\n" + definition + "\n";
    dir.write("job.fun", lines + "DO sub\n");
    dir.write("sub.fun", lines);
    const ProgramRun run = run_kelvorin({"--batch", "job"}, lines + "CALC 2\nTAB\n");
    EXPECT_EQ(run.status, 1);
    std::string refused;
    for (const char* place : {"job.fun:1: ", "job.fun:2: ", "job.fun:3: ", "sub.fun:1: ", "sub.fun:2: ",
                              "sub.fun:3: ", "", "", ""}) {
        refused += std::string(place) + "Command line is too long\n";
    }
    EXPECT_EQ(run.err, refused + "No functions have been specified\n");
    EXPECT_EQ(run.out, "2\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "pwn.FUN"));
}

// A message that quotes input shows its control characters as text: a file
// name, a title echoed while computing, the FILE of "FILE:LINE:".
TEST(BatchProgram, ControlCharactersInMessagesAreShownVisibly) {
    TemporaryDirectory dir;
    dir.write("odd\x1b[31m.fun", "FOO\n");
    const ProgramRun run = run_kelvorin(
        {"--batch"},
        "DO \x1b[2Jnofile\nTITLE \x1b]52;c;aGk=\x07\xc2\x9b\nY=X\nNUM 20\nTAB\nDISPLAY a\x7f\tb\nDO odd\x1b[31m\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Unable to open file ^[[2Jnofile.FUN\n"
              "Computing...\n^[]52;c;aGk=^G\\u009B\n"
              "a^?\tb\n"
              "odd^[[31m.fun:1: Unrecognized command\n");
}

TEST(BatchProgram, TableThatCannotBeWrittenFailsTheRun) {
    TemporaryDirectory dir;
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const ProgramRun full = run_kelvorin({"--batch"}, "Y=X\nTAB\nCALC 1\n", "/dev/full");
    EXPECT_NE(full.status, 0);
    EXPECT_EQ(full.err, "Computing...\nUnable to write the point table\n");
    const ProgramRun fine = run_kelvorin({"--batch"}, "Y=X\nTAB\n");
    EXPECT_EQ(fine.status, 0);
}

// TAB FILE: a .csv name gets a header row and every value in full precision
// (so DATA reads the points back exactly); any other name the table as TAB
// prints it; nothing goes to standard output; a place that cannot be written
// is reported and fails the run.
TEST(BatchProgram, TableWrittenToAFile) {
    TemporaryDirectory dir;
    const ProgramRun run = run_kelvorin(
        {"--batch"}, "Y1=X/3\nY2=X*X\nDOMAIN 0,1\nNUM 3\nTAB points.CSV\nTAB points.txt\nTAB\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file("points.CSV"),
              "X,Y1,Y2\n"
              "0,0,0\n"
              "0.5,0.16666666666666666,0.25\n"
              "1,0.33333333333333331,1\n");
    EXPECT_EQ(read_file("points.txt"), run.out);  // the same table TAB prints
    EXPECT_NE(run.out.find("0.167"), std::string::npos);

    // Data files hold X, Y pairs: one function's table reads back exactly.
    ASSERT_EQ(run_kelvorin({"--batch"}, "Y1=X/3\nDOMAIN 0,1\nNUM 3\nTAB one.csv\n").status, 0);
    const ProgramRun back = run_kelvorin({"--batch"}, "DATA one.csv\nTAB back.csv\n");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(read_file("back.csv"), "X,Y1\n0,0\n0.5,0.16666666666666666\n1,0.33333333333333331\n");

    const ProgramRun refused = run_kelvorin({"--batch"}, "Y=X\nTAB no/such/dir/t.csv\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Unable to open file no/such/dir/t.csv"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
}

TEST(BatchProgram, ValuesPastTheDoubleRangeAreReportedNotDrawn) {
    TemporaryDirectory dir;
    dir.write("wide.dat", "0 1E308\n1 -1E308\n");
    const struct {
        const char* commands;
        const char* message;
    } cases[] = {
        {"Y1=1E308*SIN(X)\nPLOT\n", "Values are too large to plot"},
        {"Y1=1E308*SIN(X)\nLABEL ON\nPLOT\n", "Values are too large to plot"},
        {"DATA wide\nPLOT\n", "Values are too large to plot"},
        {"Y1=X\nDOMAIN -1E308,1E308\nPLOT\n", "Invalid domain"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = run_kelvorin({"--batch", "--png", "p%d.png"}, c.commands);
        EXPECT_EQ(run.status, 1);  // the message is an error
        EXPECT_NE(run.err.find(std::string(c.message) + "\n"), std::string::npos) << c.commands << run.err;
        EXPECT_EQ(run.err.find("NAN"), std::string::npos) << c.commands << run.err;
        if (std::string(c.message) != "Invalid domain") {
            EXPECT_FALSE(std::filesystem::exists(dir.path / "p1.png")) << c.commands;
        }
        std::filesystem::remove(dir.path / "p1.png");
    }
}

TEST(BatchProgram, HelpVersionAndBadOptions) {
    TemporaryDirectory dir;
    const ProgramRun help = run_kelvorin({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    // Every option is listed, each at the start of its own line.
    for (const char* option : {"--batch", "-q, --quiet", "--png PATTERN", "--svg PATTERN", "--pdf PATTERN",
                               "--text PATTERN", "--size WxH", "--cells COLSxROWS", "--color[=WHEN]", "--classic",
                               "--no-live", "-h, --help", "--version"}) {
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
    const ProgramRun version = run_kelvorin({"--version"}, "");
    EXPECT_EQ(version.out.rfind("Kelvorin 3.3", 0), 0U);
    const ProgramRun bad = run_kelvorin({"--frobnicate"}, "");
    EXPECT_NE(bad.status, 0);
    const ProgramRun missing = run_kelvorin({"--png"}, "");
    EXPECT_NE(missing.status, 0);
}

// Each long option --help lists is also in the man page and in the bash,
// zsh and fish completions.
TEST(BatchProgram, ManPageAndCompletionsKnowEveryOption) {
    TemporaryDirectory dir;
    const std::string help = run_kelvorin({"--help"}, "").out;
    const std::filesystem::path source = KELVORIN_TEST_SOURCE_DIR;
    const std::string man = read_file(source / "man/kelvorin.1");
    const std::string completions[] = {read_file(source / "scripts/kelvorin-completion.bash"),
                                       read_file(source / "scripts/kelvorin-completion.zsh"),
                                       read_file(source / "scripts/kelvorin-completion.fish")};
    std::vector<std::string> options;
    for (std::size_t at = help.find("\n  -"); at != std::string::npos; at = help.find("\n  -", at + 1)) {
        const std::size_t start = help.find("--", at);
        const std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", start + 2);
        if (start < help.find('\n', at + 1)) options.push_back(help.substr(start + 2, end - start - 2));
    }
    ASSERT_GE(options.size(), 13u) << help;
    for (const std::string& name : options) {
        std::string in_man = "\\-\\-";
        for (char c : name) in_man += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(in_man), std::string::npos) << name;
        EXPECT_NE(completions[0].find("--" + name), std::string::npos) << "bash: " << name;
        EXPECT_NE(completions[1].find("--" + name), std::string::npos) << "zsh: " << name;
        EXPECT_NE(completions[2].find("-l " + name), std::string::npos) << "fish: " << name;
    }
}

TEST(BatchProgram, HostileInputNeverCrashes) {
    TemporaryDirectory dir;
    std::string input;
    input += std::string(5000, 'Y') + "\n";
    input += "Y=" + std::string(3000, '(') + "\n";
    input += std::string(300, '-') + "\n";
    input += std::string("\x01\x02\xff\t=\0junk", 10) + "\n";
    input += "DOMAIN ,\nDOMAIN 1e308*10,1\nNUM 1e300\nPAUSE 1e300\nPAUSE -1e300\nDATA \nSAVE .\nDO /\n";
    input += "COLORHEAD ON ON ON\nR=1/0\nTAB\nP1 0/0\nWID 1e999\n";
    const ProgramRun run = run_kelvorin({"--batch"}, input);
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace kelvorin

namespace kelvorin {
namespace {

TEST(BatchProgram, ExampleFilesRunCleanly) {
    testing::TemporaryDirectory dir;
    const std::string examples = KELVORIN_TEST_SOURCE_DIR "/examples";
    setenv("KELVORIN", examples.c_str(), 1);
    const ProgramRun measured = run_kelvorin({"--batch", "measured"}, "");
    const ProgramRun damped = run_kelvorin({"--batch", "damped"}, "");
    const ProgramRun flower = run_kelvorin({"--batch", "flower"}, "");
    unsetenv("KELVORIN");
    EXPECT_EQ(measured.status, 0);
    EXPECT_NE(measured.out.find("   8          4.000        54.800\n"), std::string::npos);
    EXPECT_EQ(measured.err, "");
    const std::string damped_file = examples + "/damped.fun";
    EXPECT_EQ(damped.err, damped_file + ":14: Computing...\n" + damped_file + ":14: Damped oscillation and its envelope\n");
    EXPECT_EQ(damped.status, 0);
    EXPECT_EQ(flower.status, 0);
}

}  // namespace
}  // namespace kelvorin

namespace kelvorin {
namespace {

TEST(BatchProgram, PngPatternWritesEveryPlot) {
    testing::TemporaryDirectory dir;
    const ProgramRun run = run_kelvorin({"--batch", "--png", "plot%d.png"}, "Y=SIN(X)\nPLOT\nR=1\nF1\nPLOT\n");
    EXPECT_EQ(run.status, 1);  // R=1 and F1 are refused
    EXPECT_EQ(dir.read("plot1.png").substr(1, 3), "PNG");
    EXPECT_EQ(dir.read("plot2.png").substr(1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "plot3.png"));
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Characters, not bytes: a braille cell is three bytes of UTF-8.
std::size_t characters_in(const std::string& line) {
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// --text: every plot as lines of text cells, on standard output one after
// another with a blank line between, or in files named by the pattern. On
// a file or pipe it holds no escape sequence unless colour is forced.
TEST(BatchProgram, TextPlotsOnStandardOutputAndInFiles) {
    TemporaryDirectory dir;
    const std::string plots = "TITLE Waves\nY=SIN(X)\nPLOT\nCALC 7\nPLOT\n";
    const ProgramRun run = run_kelvorin({"--batch", "-q", "--text", "-", "--cells", "60x20"}, plots);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 20u + 1 + 1 + 20) << run.out;
    EXPECT_EQ(lines[20], "7");
    EXPECT_EQ(lines[21], "");
    EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + 20, lines.begin() + 22));
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("Waves"), std::string::npos);
    // Braille dots: U+2800 to U+28FF are E2 A0 80 to E2 A3 BF in UTF-8.
    EXPECT_NE(run.out.find("\xe2\xa1"), std::string::npos);
    for (const std::string& line : lines) {
        EXPECT_LE(characters_in(line), 60u) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }

    const ProgramRun coloured = run_kelvorin({"--batch", "-q", "--text", "-", "--cells", "60x20", "--color=always"}, plots);
    EXPECT_NE(coloured.out.find("\x1b[9"), std::string::npos);
    EXPECT_EQ(lines_of(coloured.out).size(), lines.size());

    // Files: the default 80 x 24 cells, never coloured unless asked.
    const ProgramRun files = run_kelvorin({"--batch", "--text", "plot%d.txt", "--color=auto"}, plots);
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, "7\n");
    const std::string first = dir.read("plot1.txt");
    EXPECT_EQ(lines_of(first).size(), 24u);
    EXPECT_EQ(first.find('\x1b'), std::string::npos);
    EXPECT_EQ(dir.read("plot2.txt"), first);
}

TEST(BatchProgram, TextOptionsThatAreRefused) {
    TemporaryDirectory dir;
    const std::vector<std::vector<std::string>> refused = {
        {"--text"},          {"--cells"},           {"--cells", "80"},    {"--cells", "0x24"},
        {"--cells", "-8x4"}, {"--cells", "80x24x"}, {"--cells", "9999x9"}, {"--color=sometimes"},
        {"--color="},
    };
    for (const auto& arguments : refused) {
        std::vector<std::string> all{"--batch"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ProgramRun run = run_kelvorin(all, "CALC 1\n");
        EXPECT_EQ(run.status, 2) << arguments.back();
        EXPECT_EQ(run.out, "") << arguments.back();
        // One line naming the fault, then where the help is; not the help itself.
        EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << arguments.back();
        EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "Try 'kelvorin --help' for more information.\n")
            << arguments.back();
    }
    for (const char* when : {"--color", "--color=never", "--color=auto", "--color=always"}) {
        EXPECT_EQ(run_kelvorin({"--batch", when}, "CALC 1\n").out, "1\n") << when;
    }
}

}  // namespace
}  // namespace kelvorin

namespace kelvorin {
namespace {

// Runs a /bin/sh script in the current directory; "$KELVORIN_PROGRAM" names the built program.
ProgramRun run_shell(const std::string& script) {
    const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
    const std::string command =
        "KELVORIN_PROGRAM='" + program + "'; export KELVORIN_PROGRAM; (" + script + ") >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file("stdout.txt");
    run.err = read_file("stderr.txt");
    return run;
}

// A command file that is not text ends at once with a message naming it
// (the file that ran it, or standard input, goes on); standard input that
// is not text ends the run.
TEST(BatchProgram, InputThatIsNotTextEndsWithAMessage) {
    TemporaryDirectory dir;
    dir.write("endless.fun", "CALC 1\n" + std::string(1 << 20, 'a'));
    dir.write("files.txt", "DO /dev/zero\nDO endless\nCALC 2\n");
    // Bounded in time: a reader that does not stop would read /dev/zero for ever.
    const ProgramRun files = run_shell("timeout 60 \"$KELVORIN_PROGRAM\" --batch <files.txt");
    EXPECT_EQ(files.status, 1);
    EXPECT_EQ(files.err,
              "/dev/zero:1: Stopped reading /dev/zero: it holds a NUL byte, so it is not text\n"
              "endless.fun:2: Stopped reading endless.fun: a line is longer than 4096 characters\n");
    EXPECT_EQ(files.out, "1\n2\n");

    const ProgramRun input = run_kelvorin({"--batch"}, std::string("CALC 1\nCALC 2\0\nCALC 3\n", 22));
    EXPECT_EQ(input.status, 1);
    EXPECT_EQ(input.err, "Stopped reading standard input: it holds a NUL byte, so it is not text\n");
    EXPECT_EQ(input.out, "1\n");
}

const char* kTwoPointTable =
    "   0          1.000         2.000\n"
    "   1          3.000         4.000\n";

// The program takes its heap in one large reserve when the limits leave
// room: under a tight data or address-space limit a plot still comes out,
// the same picture as without a limit.
TEST(BatchProgram, PlotsUnderTightMemoryLimits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#else
    TemporaryDirectory dir;
    dir.write("plot.fun", "Y1=SIN(X)\nY2=COS(X)\nNUMPOINTS 2000\nGRID ON\nTITLE Limits\nPLOT\n");
    const char* const runs[][2] = {
        {"", "free.png"},
        {"ulimit -d 30000;", "data.png"},
        {"ulimit -v 100000;", "space.png"},
        {"ulimit -d 600000;", "ample.png"},
    };
    for (const auto& [limit, picture] : runs) {
        SCOPED_TRACE(limit);
        const ProgramRun run = run_shell(std::string(limit) + " exec \"$KELVORIN_PROGRAM\" --batch --png " +
                                         picture + " plot.fun");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dir.read(picture), dir.read("free.png"));
    }
#endif
}

TEST(DataProgram, SpreadsheetFilesAndNumbersThatEndTheReading) {
    testing::TemporaryDirectory dir;
    dir.write("sheet.csv", "\xEF\xBB\xBF# exported\r\nTime (s);Level\r\n1;2\r\n\r\n3;4\r\n");
    dir.write("logger.dat", "! logger 7\n1,\t2\n3,\t4\n5,\tnan\n7,\t8\n");
    dir.write("hexes", "1 2\n3 4\n0x10 5\n");
    const ProgramRun run = run_kelvorin({"--batch"}, "DATA sheet.csv\nTAB\nDATA logger\nTAB\nDATA hexes\nTAB\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "2 data values read\n2 data values read\n2 data values read\n");
    std::size_t tables = 0;
    for (std::size_t at = 0; (at = run.out.find(kTwoPointTable, at)) != std::string::npos; ++at) ++tables;
    EXPECT_EQ(tables, 3U) << run.out;
}

// A European spreadsheet's CSV: semicolons between the columns, a decimal
// comma in the numbers.
TEST(DataProgram, ASemicolonFileReadsItsDecimalCommas) {
    testing::TemporaryDirectory dir;
    dir.write("levels.csv", "x;y\n0;1,5\n0,5;1,75\n1;2\n");
    const ProgramRun run = run_kelvorin({"--batch"}, "DATA levels.csv\nTAB\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("   0          0.000         1.500\n"
                           "   1          0.500         1.750\n"
                           "   2          1.000         2.000\n"),
              std::string::npos)
        << run.out;
}

TEST(DataProgram, ColumnsOfACommaFileAndTinyValues) {
    testing::TemporaryDirectory dir;
    dir.write("three.csv", "x,y,z\n1,2,100\n3,4,200\n");
    dir.write("tiny.dat", "0 1E-310\n1 2E-310\n2 0\n");
    const ProgramRun run = run_kelvorin({"--batch", "--png", "tiny.png"}, "DATA three.csv\nTAB\nDATA tiny\nPLOT\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "2 data values read\n3 data values read\n");
    EXPECT_NE(run.out.find(kTwoPointTable), std::string::npos) << run.out;
    EXPECT_EQ(dir.read("tiny.png").rfind("\x89PNG", 0), 0u);
}

// A data file that gives no point fails a batch run, and says so even with
// --quiet; the end of /dev/zero is not waited for.
TEST(DataProgram, FilesWithoutPointsFailABatchRun) {
    testing::TemporaryDirectory dir;
    dir.write("empty.dat", "");
    dir.write("quoted.csv", "\"t\",\"v\"\n\"1\",\"2\"\n");
    dir.write("utf16.dat", std::string("\xFF\xFE" "1\0 \0" "2\0\n\0", 10));
    for (const char* name : {"empty", "quoted.csv", "utf16", "/dev/zero"}) {
        SCOPED_TRACE(name);
        const ProgramRun run = run_kelvorin({"--batch", "-q"}, std::string("DATA ") + name + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "0 data values read\n");
    }
}

TEST(DataProgram, PipesThroughStandardInputAndOtherDescriptors) {
    testing::TemporaryDirectory dir;
    dir.write("job.fun", "DATA /dev/stdin\nTAB\nEXIT\n");
    const ProgramRun piped = run_shell("printf '1 2\\n3 4\\n' | \"$KELVORIN_PROGRAM\" --batch job");
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find(kTwoPointTable), std::string::npos) << piped.out << piped.err;
    const ProgramRun descriptor = run_shell(
        "printf '1;2\\n3;4\\n' | { exec 3<&0; printf 'DATA /dev/fd/3\\nTAB\\n' | \"$KELVORIN_PROGRAM\" --batch; }");
    EXPECT_EQ(descriptor.status, 0);
    EXPECT_NE(descriptor.err.find("2 data values read"), std::string::npos) << descriptor.err;
    EXPECT_NE(descriptor.out.find(kTwoPointTable), std::string::npos) << descriptor.out;
}

// Without a terminal type that can place the cursor the console does not
// start: one line on standard error, status 2, before any terminal is opened.
TEST(ConsoleProgram, RefusesTerminalsThatCannotPlaceTheCursor) {
    TemporaryDirectory dir;
    const std::pair<const char*, const char*> cases[] = {
        {"TERM=dumb", "the terminal \"dumb\" cannot place the cursor"},
        {"TERM=", "TERM is not set"},
        {"-u TERM", "TERM is not set"},
        {"TERM=no-such-terminal-type", "the terminal type \"no-such-terminal-type\" is not known"},
    };
    for (const auto& [setting, why] : cases) {
        const ProgramRun run = run_shell(std::string("env ") + setting + " \"$KELVORIN_PROGRAM\" </dev/null");
        EXPECT_EQ(run.status, 2) << setting;
        EXPECT_EQ(run.err, std::string("kelvorin: ") + why +
                               ", so the console cannot run; use --batch, with --text - for plots as text\n")
            << setting;
        EXPECT_EQ(run.out, "") << setting;
    }
}

// "-" is standard input: as the command file (the lines read anyway), and as
// DATA's file while a command file runs. Once read as data, standard input
// has no command lines left; once it gave command lines, it holds no data.
TEST(DataProgram, DashIsStandardInput) {
    testing::TemporaryDirectory dir;
    dir.write("job.fun", "DATA - ! the levels\nTAB\nDATA -\n");
    const ProgramRun data = run_shell("printf '1 2\\n3 4\\n' | \"$KELVORIN_PROGRAM\" --batch job");
    EXPECT_EQ(data.status, 1);
    EXPECT_NE(data.out.find(kTwoPointTable), std::string::npos) << data.out << data.err;
    EXPECT_EQ(data.err, "job.fun:3: Unable to open data file\n");
    const ProgramRun typed = run_shell("printf 'CALC 5\\nDATA -\\n1 2\\n' | \"$KELVORIN_PROGRAM\" --batch - ignored");
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.out, "5\n");
    EXPECT_EQ(typed.err, "Unable to open data file\nUnrecognized command\n");
}

TEST(DataProgram, RefusedFileKeepsTheTableAndTheSavedName) {
    testing::TemporaryDirectory dir;
    dir.write("good.dat", "1 2\n3 4\n");
    std::string over;
    for (int i = 0; i <= 2000; ++i) over += std::to_string(i) + " 0\n";
    dir.write("over.dat", over);
    const ProgramRun run = run_kelvorin({"--batch"}, "DATA good\nTAB\nDATA over\nDATA missing\nTAB\nSAVE kept\n");
    EXPECT_EQ(run.err, "2 data values read\nFile has more than 2000 data points\n"
                       "Unable to open data file\nSave completed\n");
    EXPECT_EQ(run.status, 1);
    const std::size_t half = run.out.size() / 2;
    EXPECT_EQ(run.out.substr(0, half), run.out.substr(half));
    EXPECT_NE(run.out.find(kTwoPointTable), std::string::npos);
    EXPECT_NE(dir.read("kept.FUN").find("DATA good\n"), std::string::npos);
}

// A picture replaces only what the program itself writes: a link's target,
// never the link, and never a device node that it fails to write.
TEST(BatchProgram, PngTargetsThatAreNotPlainFiles) {
    testing::TemporaryDirectory dir;
    dir.write("real.png", "old");
    std::filesystem::create_symlink("real.png", dir.path / "link.png");
    const ProgramRun linked = run_kelvorin({"--batch", "--png", "link.png"}, "Y=X\nPLOT\n");
    EXPECT_EQ(linked.status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "link.png"));
    EXPECT_EQ(dir.read("real.png").substr(1, 3), "PNG");

    // The same device as /dev/full, made in the scratch directory (as root).
    if (mknod((dir.path / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        const ProgramRun full = run_kelvorin({"--batch", "--png", "full"}, "Y=X\nPLOT\n");
        EXPECT_NE(full.err.find("Unable to write file full\n"), std::string::npos) << full.err;
        EXPECT_TRUE(std::filesystem::is_character_file(dir.path / "full"));
    }
    // A FIFO that nobody reads is refused at once.
    ASSERT_EQ(mkfifo((dir.path / "fifo").c_str(), 0600), 0);
    const ProgramRun fifo = run_kelvorin({"--batch", "--png", "fifo"}, "Y=X\nPLOT\n");
    EXPECT_NE(fifo.err.find("Unable to write file fifo\n"), std::string::npos) << fifo.err;
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path / "fifo"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

TEST(StartUpFile, LookedForInTheUsersConfigurationDirectoryLast) {
    testing::TemporaryDirectory dir;
    dir.write("home/.config/kelvorin/kelvorin.ini", "DISPLAY 1\n");
    dir.write("xdg/kelvorin/KELVORIN.INI", "DISPLAY 2\n");
    dir.write("lib/KELVORIN.INI", "DISPLAY 3\n");
    dir.write("here/KELVORIN.INI", "DISPLAY 4\n");
    dir.write("empty/.keep", "");
    const std::string home = "HOME='" + dir.path.string() + "/home' ";
    const std::string xdg = "XDG_CONFIG_HOME='" + dir.path.string() + "/xdg' ";
    const std::string lib = "KELVORIN='" + dir.path.string() + "/lib' ";
    struct Case {
        std::string where;
        std::string environment;
        const char* shown;
    };
    const Case cases[] = {
        {"empty", home, "1\n"},
        {"empty", home + "XDG_CONFIG_HOME=relative/dir ", "1\n"},
        {"empty", home + xdg, "2\n"},
        {"empty", home + xdg + lib, "3\n"},
        {"here", home + xdg + lib, "4\n"},
        {"empty", "HOME=/nonexistent ", ""},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_shell("cd " + c.where + " && env -u KELVORIN -u XDG_CONFIG_HOME " + c.environment +
                                         "\"$KELVORIN_PROGRAM\" --batch </dev/null");
        // The start-up file's message after its "FILE:LINE: ".
        const std::size_t place = run.err.rfind(": ");
        EXPECT_EQ(place == std::string::npos ? run.err : run.err.substr(place + 2), c.shown) << c.environment;
    }
}

// A start-up file runs with the user's rights: one that others may write, or
// that another user owns, is passed over (the next place's file runs), and
// the program says so once.
TEST(StartUpFile, OneThatOthersMayWriteOrAnotherUserOwnsIsNotRun) {
    testing::TemporaryDirectory dir;
    dir.write("home/.config/kelvorin/kelvorin.ini", "DISPLAY safe\n");
    dir.write("lib/KELVORIN.INI", "DISPLAY lib\n");
    dir.write("here/KELVORIN.INI", "DISPLAY here\n");
    const std::string environment = "env -u XDG_CONFIG_HOME HOME='" + dir.path.string() + "/home' KELVORIN='" +
                                    dir.path.string() + "/lib' ";
    const auto run = [&] {
        return run_shell("cd here && " + environment + "\"$KELVORIN_PROGRAM\" --batch -q </dev/null");
    };
    const ProgramRun safe = run();
    EXPECT_EQ(safe.status, 0);
    EXPECT_EQ(safe.err, "");  // the information line is dropped by -q: nothing else is said
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> make_unsafe;
        const char* shown;
        const char* runs;
    };
    const Case cases[] = {
        {"group may write",
         [&] { fs::permissions(dir.path / "here/KELVORIN.INI", fs::perms::group_write, fs::perm_options::add); },
         "KELVORIN.INI ignored: writable by others\n", "lib\n"},
        // Both here and in KELVORIN: said once, and the configuration's runs.
        {"anyone may write",
         [&] { fs::permissions(dir.path / "lib/KELVORIN.INI", fs::perms::others_write, fs::perm_options::add); },
         "KELVORIN.INI ignored: writable by others\n", "safe\n"},
    };
    for (const Case& c : cases) {
        c.make_unsafe();
        const ProgramRun unsafe = run();
        EXPECT_EQ(unsafe.status, 1) << c.what;
        EXPECT_EQ(unsafe.err, c.shown) << c.what;
        const ProgramRun shown = run_shell("cd here && " + environment + "\"$KELVORIN_PROGRAM\" --batch </dev/null");
        EXPECT_EQ(shown.err.substr(shown.err.rfind(": ") + 2), c.runs) << c.what << shown.err;
    }
    // Owned by another user (only root can give a file away).
    if (geteuid() == 0) {
        fs::permissions(dir.path / "here/KELVORIN.INI", fs::perms::group_write, fs::perm_options::remove);
        fs::permissions(dir.path / "lib/KELVORIN.INI", fs::perms::others_write, fs::perm_options::remove);
        ASSERT_EQ(chown((dir.path / "here/KELVORIN.INI").c_str(), 65534, 65534), 0);
        const ProgramRun foreign = run_shell("cd here && " + environment + "\"$KELVORIN_PROGRAM\" --batch </dev/null");
        EXPECT_EQ(foreign.err.substr(0, foreign.err.find('\n') + 1), "KELVORIN.INI ignored: writable by others\n");
        EXPECT_EQ(foreign.err.substr(foreign.err.rfind(": ") + 2), "lib\n") << foreign.err;
    }
}

TEST(StartUpFile, HelpSaysWhereItIsLookedFor) {
    testing::TemporaryDirectory dir;
    const ProgramRun help = run_kelvorin({"--help"}, "");
    const ProgramRun short_help = run_kelvorin({"-h"}, "");
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.out, help.out);
    EXPECT_NE(help.out.find("$XDG_CONFIG_HOME/kelvorin (default ~/.config/kelvorin)"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace kelvorin
