// File search, data files and SAVE.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "commands/data_file.h"
#include "core/file_search.h"
#include "core/font_search.h"
#include "commands/function_file.h"
#include "commands/harness.h"

namespace kelvorin {
namespace {

using testing::Harness;
using testing::TemporaryDirectory;

// The expectations show that trailing spaces are trimmed before the extension is considered, and
// that a dot anywhere in the name, even in a directory part such as "dir.v2", leaves the name
// without the default extension.
TEST(FileSearch, DefaultExtension) {
    EXPECT_EQ(add_default_extension("PLOTS", ".FUN"), "PLOTS.FUN");
    EXPECT_EQ(add_default_extension("A.B  ", ".FUN"), "A.B");
    EXPECT_EQ(add_default_extension("dir.v2/plots", ".FUN"), "dir.v2/plots");
    EXPECT_EQ(add_default_extension("measure ", ".DAT"), "measure.DAT");
}

// "DO SETUP" has to match lib/setup.fun and "DO local" has to match Local.Fun, so both the search
// directory and the current directory are matched without regard to case.
TEST(FileSearch, SearchDirectoryAndCaseInsensitiveNames) {
    TemporaryDirectory dir;
    dir.write("lib/setup.fun", "NUM 33\n");
    dir.write("Local.Fun", "NUM 44\n");
    const std::string lib = (dir.path / "lib").string();
    // The same directory is given four ways: bare, with a trailing slash, with trailing spaces,
    // and with a slash then a space. Every spelling must reach the file.
    for (const std::string& search : {lib, lib + "/", lib + "  ", lib + "/ "}) {
        Harness h;
        h.session.search_directory = search;
        h.run({"DO SETUP"});
        EXPECT_EQ(h.session.settings.numpoints, 33) << "[" << search << "]";
    }
    // The Harness constructor resets the search directory, so this lookup can only succeed in the
    // working directory.
    Harness h;
    h.run({"DO local"});
    EXPECT_EQ(h.session.settings.numpoints, 44);

    MessageLog messages;
    // The third argument is true here and three lines of guidance are logged. The expected log
    // holds exactly those three lines, so nothing else may be logged.
    EXPECT_FALSE(open_in_search_path("none.fun", "r", true, lib, messages));
    EXPECT_EQ(messages.log(), (std::vector<std::string>{
                                  "Unable to open file none.fun",
                                  "You may either place the file in the current directory",
                                  "or put an 'export KELVORIN=directory' line in your shell start-up file."}));
    // A 5000-character name must be refused with false rather than opened.
    EXPECT_FALSE(open_in_search_path(std::string(5000, 'a'), "r", false, lib, messages));
}

TEST(FileSearch, ADirectoryIsNotAFile) {
    TemporaryDirectory dir;
    // Directories are created under both plots.FUN and setup.FUN, so the first match found in the
    // working directory is not a regular file.
    std::filesystem::create_directories(dir.path / "plots.FUN");
    std::filesystem::create_directories(dir.path / "setup.FUN");
    dir.write("lib/setup.fun", "NUM 33\n");
    Harness h;
    h.run({"DO plots"});
    EXPECT_EQ(h.messages.last(), "Unable to open file plots.FUN");
    // The search goes on past a directory to the file in the search directory.
    Harness found;
    found.session.search_directory = (dir.path / "lib").string();
    found.run({"DO setup"});
    EXPECT_EQ(found.session.settings.numpoints, 33);
}

// "kelvorin.fon" must match KELVORIN.FON, and the returned path carries the case that is actually
// on disk.
TEST(FileSearch, FontFilesFallBackToTheBundledCopy) {
    TemporaryDirectory dir;
    dir.write("fonts/KELVORIN.FON", "x");
    const std::optional<std::string> fonts_directory = (dir.path / "fonts").string();
    const auto local = FontSearch(fonts_directory).find("kelvorin.fon", FontKind::printer);
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, (dir.path / "fonts" / "KELVORIN.FON").string());
    // With no fonts directory set, an unknown font gives an empty optional.
    const std::optional<std::string> unset;
    const FontSearch search(unset);
    EXPECT_FALSE(search.find("no-such-font.fon", FontKind::printer));
    // Without a copy nearby, the copy beside the build-tree binary serves.
    const auto bundled = search.find("kelvorin.ljf", FontKind::printer);
    ASSERT_TRUE(bundled);
    EXPECT_EQ(std::filesystem::path(*bundled).filename(), "KELVORIN.LJF");
}

TEST(DataFile, ReadsPairsAndSwitchesToTheDataKind) {
    TemporaryDirectory dir;
    // The values are read as a stream of numbers, not line by line. The four pairs are (1,2),
    // (3,4), (5,6) and (70,-8.5), which is why the count is 4 and index 3 holds 70 and -8.5.
    // measure.txt is also written to check that DATA MEASURE adds .DAT and matches MEASURE.DAT
    // regardless of case.
    dir.write("MEASURE.DAT", "1 2\n3 4 5 6\n\t7e1   -8.5\n");
    dir.write("measure.txt", "9 10\n");
    Harness h;
    h.run({"Y1=SIN(X)", "DATA MEASURE"});
    const PlotSettings& s = h.session.settings;
    EXPECT_EQ(h.messages.last(), "4 data values read");
    EXPECT_EQ(s.data_count, 4);
    EXPECT_EQ(s.plot_kind, kKindData);
    // Reading data switches the plot kind to data and clears the Y1 defined just before it.
    EXPECT_FALSE(s.functions[0].defined());
    // The name is kept as typed, without the added extension.
    EXPECT_EQ(s.data_file_name, "MEASURE");
    EXPECT_EQ(h.session.points.x_values[3][0], 70.0);
    EXPECT_EQ(h.session.points.y_values[3][0], -8.5);

    // "measure.txt" already has a dot, so no .DAT is added. The single pair replaces the four read
    // earlier rather than adding to them.
    h.run({"DATA measure.txt"});
    EXPECT_EQ(s.data_count, 1);
    EXPECT_EQ(h.session.points.y_values[0][0], 10.0);
}

// In each case the function Y=X is defined first, so a refused command leaves the kind Cartesian.
// An accepted file switches it to data even when no pair is read, as with the empty file.
TEST(DataFile, EdgesAndRefusals) {
    TemporaryDirectory dir;
    std::string exact;
    // This writes exactly 2000 pairs. The "over" file has one pair more, which is refused as a
    // whole.
    for (int i = 0; i < 2000; ++i) exact += std::to_string(i) + " " + std::to_string(i * 2) + "\n";
    dir.write("exact.dat", exact);
    dir.write("over.dat", exact + "1 1\n");
    dir.write("empty.dat", "");
    // Reading stops at the first token that is not a number, so only the first two pairs count.
    dir.write("junk.dat", "1 2\n3 4\nx 5 6\n");
    dir.write("odd.dat", "1 2\n3 4\n5\n");
    struct Case {
        const char* command;
        const char* message;
        int count;
        int kind;
    };
    const Case cases[] = {
        {"DATA exact", "2000 data values read", 2000, kKindData},
        {"DATA over", "File has more than 2000 data points", 0, kKindCartesian},
        {"DATA empty", "0 data values read", 0, kKindData},
        {"DATA junk", "2 data values read", 2, kKindData},
        // A final X without its Y is not counted.
        {"DATA odd", "2 data values read", 2, kKindData},
        {"DATA", "Data file name must be specified", 0, kKindCartesian},
        {"DATA nowhere", "Unable to open data file", 0, kKindCartesian},
    };
    for (const Case& c : cases) {
        Harness h;
        h.run({"Y=X", c.command});
        EXPECT_EQ(h.messages.last(), c.message) << c.command;
        EXPECT_EQ(h.session.settings.data_count, c.count) << c.command;
        EXPECT_EQ(h.session.settings.plot_kind, c.kind) << c.command;
    }
    Harness h;
    // The trailing dash continues the name onto the next line. The joined name of 112 n's is not
    // found, and no data file name is recorded.
    const std::string long_name = "DATA " + std::string(60, 'n') + "-";
    const std::string long_name_end(52, 'n');
    h.run({long_name.c_str(), long_name_end.c_str()});
    EXPECT_EQ(h.messages.last(), "Unable to open data file");
    EXPECT_EQ(h.session.settings.data_file_name, "");
}

// After good.dat is loaded, each refusal must leave its count, its name and its points unchanged.
// The refusals are too many points, a missing file and a directory.
TEST(DataFile, RefusedFileKeepsTheEarlierData) {
    TemporaryDirectory dir;
    dir.write("good.dat", "1 2\n3 4\n");
    std::string over;
    for (int i = 0; i <= 2000; ++i) over += "9 9\n";
    dir.write("over.dat", over);
    std::filesystem::create_directories(dir.path / "folder");
    Harness h;
    h.run({"DATA good"});
    for (const char* refused : {"DATA over", "DATA nowhere", "DATA folder"}) {
        h.run({"Y1=X", refused});
        const PlotSettings& s = h.session.settings;
        // Y1=X runs before each refusal, yet the earlier data survives it.
        EXPECT_EQ(s.data_count, 2) << refused;
        EXPECT_EQ(s.data_file_name, "good") << refused;
        EXPECT_EQ(h.session.points.x_values[1][0], 3.0) << refused;
        EXPECT_EQ(h.session.points.y_values[1][0], 4.0) << refused;
        // A refusal must not report the file as read with zero values.
        EXPECT_NE(h.messages.last(), "0 data values read") << refused;
    }
}

TEST(FileSearch, NameAsGivenWhenTheDefaultExtensionFindsNothing) {
    TemporaryDirectory dir;
    // Both both.dat and the bare file both exist. Only one pair is reported, so the name with the
    // default extension is tried first and wins.
    dir.write("both.dat", "1 2\n");
    dir.write("both", "5 6\n7 8\n");
    dir.write("plain", "3 4\n");
    dir.write("lib/far", "9 9\n");
    dir.write("job", "CALC 5\n");
    Harness h;
    h.run({"DATA both"});
    EXPECT_EQ(h.messages.last(), "1 data values read");
    // There is no plain.dat, so the name as given is used, after its trailing spaces are trimmed.
    h.run({"DATA plain  "});
    EXPECT_EQ(h.session.points.y_values[0][0], 4.0);
    h.session.search_directory = (dir.path / "lib").string();
    // The fallback to the bare name also applies in the search directory.
    h.run({"DATA far"});
    EXPECT_EQ(h.session.points.y_values[0][0], 9.0);
    // DO falls back to the bare file "job" as well, and its CALC 5 logs "5".
    h.run({"DO job"});
    EXPECT_EQ(h.messages.last(), "5");
}

TEST(FileSearch, TerminalsAndDirectoriesAreNotRead) {
    TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path / "sub.fun");
    // A pseudo-terminal is opened, granted and unlocked so that ptsname gives a device path that
    // really exists.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string terminal_name = ptsname(terminal);
    Harness h;
    // Reading the terminal would wait for keys that never come.
    h.run({("DATA " + terminal_name).c_str()});
    EXPECT_EQ(h.messages.last(), "Unable to open data file");
    h.run({("DO " + terminal_name).c_str()});
    // The failure message for DO names the terminal path with .FUN appended.
    EXPECT_EQ(h.messages.last(), "Unable to open file " + terminal_name + ".FUN");
    h.run({"DO sub"});
    EXPECT_EQ(h.messages.last(), "Unable to open file sub.FUN");
    // The master side is closed only after both commands have been refused.
    close(terminal);
}

TEST(DataFile, QuietInsideACommandFileUnlessListIsOn) {
    TemporaryDirectory dir;
    dir.write("pts.dat", "1 2\n");
    dir.write("quiet.fun", "DATA PTS\n");
    dir.write("loud.fun", "LIST ON\nDATA PTS\n");
    Harness h;
    // Inside a command file with LIST off, a successful DATA logs nothing at all, yet it still
    // switches the kind.
    h.run({"DO QUIET"});
    EXPECT_EQ(h.messages.log().size(), 0U);
    EXPECT_EQ(h.session.settings.plot_kind, kKindData);
    h.run({"DO LOUD"});
    EXPECT_EQ(h.messages.last(), "1 data values read");
}

// The expected file shows the order SAVE writes. It starts with the title and its colour. Each
// defined slot follows with its texts as typed and its CF colour; slots 2 and 4 are skipped. Then
// come DOMAIN, written to six significant digits, NUMPOINTS, the parameters, and the label, axes,
// grid, scale and origin switches. CGRID appears only because the grid is on, and PLOT comes last.
TEST(Save, WritesTheSettingsInOrder) {
    TemporaryDirectory dir;
    Harness h;
    h.run({"TITLE Astroid", "Y1=SIN(T)^3", "X1=COS(T)^3", "y3 = t", "x3=-t", "P2 0.5", "GRID ON", "ORIGIN ON",
           "SAVE myplot"});
    EXPECT_EQ(h.messages.last(), "Save completed");
    EXPECT_EQ(dir.read("myplot.FUN"),
              "TITLE Astroid\nCTITLE 7\n"
              "Y1=SIN(T)^3\nX1=COS(T)^3\nCF1 2\n"
              "y3 = t\nx3=-t\nCF3 4\n"
              "DOMAIN 0,6.28319\nNUMPOINTS 100\n"
              "P2 0.5\n"
              "LABEL ON\nCAXES 3\nAXES ON\nCAXES 3\nGRID ON\nCGRID 8\n"
              "COMMONSCALE OFF\nORIGIN ON\nPLOT\n");
}

TEST(Save, AFixedYRangeIsWrittenAndReadBack) {
    TemporaryDirectory dir;
    Harness h;
    // YRANGE is written only when a fixed range is set. It appears after NUMPOINTS, and the plain
    // "Y=" text is kept as typed.
    h.run({"Y=TAN(X)", "YRANGE -2.5,2.5", "SAVE tan"});
    EXPECT_EQ(dir.read("tan.FUN"),
              "Y=TAN(X)\nCF1 2\nDOMAIN 0,6.28319\nNUMPOINTS 100\nYRANGE -2.5,2.5\n"
              "LABEL ON\nCAXES 3\nAXES ON\nCAXES 3\nGRID OFF\nCOMMONSCALE OFF\nORIGIN OFF\nPLOT\n");
    Harness again;
    again.run({"DO tan"});
    EXPECT_TRUE(again.session.settings.yrange_on);
    EXPECT_EQ(again.session.settings.yrange_max, 2.5);
}

TEST(Save, ALegendTurnedOffIsWrittenAndReadBack) {
    TemporaryDirectory dir;
    Harness h;
    // LEGEND OFF is written only when the legend is off, just before PLOT.
    h.run({"Y=X", "LEGEND OFF", "SAVE quiet"});
    EXPECT_EQ(dir.read("quiet.FUN"),
              "Y=X\nCF1 2\nDOMAIN 0,6.28319\nNUMPOINTS 100\n"
              "LABEL ON\nCAXES 3\nAXES ON\nCAXES 3\nGRID OFF\nCOMMONSCALE OFF\nORIGIN OFF\nLEGEND OFF\nPLOT\n");
    Harness again;
    again.run({"DO quiet"});
    EXPECT_EQ(again.session.settings.legend_on, 0);
}

TEST(Save, PrintingAddsWidthsAndDataKindWritesTheFileName) {
    TemporaryDirectory dir;
    dir.write("measure.dat", "1 2\n");
    Harness h;
    // With printing on, a WF width line follows each CF colour. The data kind writes "DATA
    // measure" in place of function lines and omits DOMAIN and NUMPOINTS. Axes off gives LABEL OFF
    // with no CAXES, and the name "a.b" already has a dot, so no .FUN is added.
    h.run({"PRINT ON", "AXES OFF", "DATA measure", "SAVE a.b"});
    EXPECT_EQ(dir.read("a.b"),
              "DATA measure\nCF1 2\nWF1 3\nLABEL OFF\nAXES OFF\nGRID OFF\n"
              "COMMONSCALE OFF\nORIGIN OFF\nPRINT ON\nPLOT\n");
    Harness none;
    // With no functions and no data, only the general settings are saved.
    none.run({"SAVE empty"});
    EXPECT_EQ(dir.read("empty.FUN"),
              "DOMAIN 0,6.28319\nNUMPOINTS 100\nLABEL ON\nCAXES 3\nAXES ON\nCAXES 3\nGRID OFF\n"
              "COMMONSCALE OFF\nORIGIN OFF\nPLOT\n");
    none.run({"SAVE"});
    EXPECT_EQ(none.messages.last(), "A file name must be specified with SAVE command");
}

TEST(Save, ThenDoRestoresTheSameSettings) {
    TemporaryDirectory dir;
    Harness first;
    first.run({"TITLE Round trip", "CTITLE 9", "R1=1+COS(T)", "A1=T*2", "R2=T", "A2=-T", "CF2 11", "WF2 5",
               "DOMAIN -3.5,12.25", "NUM 321", "P0 -1.5", "P7 1E-3", "AXES OFF", "COMMON ON", "PRINT ON",
               "SAVE trip"});
    Harness second;
    // Counting the plots shows that the saved PLOT line draws exactly once when the file runs.
    testing::CountingPlots plots;
    second.session.attach_plot_service(plots);
    second.run({"DO trip"});
    const PlotSettings& a = first.session.settings;
    const PlotSettings& b = second.session.settings;
    EXPECT_EQ(plots.arguments.size(), 1U);
    EXPECT_EQ(b.title, a.title);
    EXPECT_EQ(b.title_color, a.title_color);
    EXPECT_EQ(b.plot_kind, a.plot_kind);
    // The loop covers all four function slots, including the polar R/A pairs in slots 1 and 2.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.functions[i].primary_text, a.functions[i].primary_text);
        EXPECT_EQ(b.functions[i].secondary_text, a.functions[i].secondary_text);
        EXPECT_EQ(b.functions[i].defined(), a.functions[i].defined());
    }
    EXPECT_EQ(b.function_color, a.function_color);
    EXPECT_EQ(b.function_width, a.function_width);
    EXPECT_EQ(b.domain_min, a.domain_min);
    EXPECT_EQ(b.domain_max, a.domain_max);
    EXPECT_EQ(b.numpoints, a.numpoints);
    EXPECT_EQ(b.param_value, a.param_value);
    EXPECT_EQ(b.param_defined, a.param_defined);
    EXPECT_EQ(b.axes_on, a.axes_on);
    EXPECT_EQ(b.label_on, a.label_on);
    EXPECT_EQ(b.commonscale_on, a.commonscale_on);
    EXPECT_EQ(b.print_mode, a.print_mode);
}

TEST(Save, WritesInTheCurrentDirectoryAndKeepsAnOldFileOnFailure) {
    TemporaryDirectory dir;
    dir.write("lib/keep.fun", "old\n");
    dir.write("KEEP.FUN", "old\n");
    Harness h;
    h.session.search_directory = (dir.path / "lib").string();
    // The save goes to the working directory, even though a file of the same name sits in the
    // search directory, and that file is left as it was.
    h.run({"SAVE keep"});
    EXPECT_EQ(dir.read("lib/keep.fun"), "old\n");
    EXPECT_NE(dir.read("keep.FUN").find("PLOT\n"), std::string::npos);

    // A directory that cannot take a new file: nothing is replaced.
    dir.write("locked/old.FUN", "old\n");
    // The directory is made read-only for the SAVE and made writable again right after, before any
    // check runs.
    chmod((dir.path / "locked").c_str(), 0555);
    Harness locked;
    locked.run({"SAVE locked/old"});
    chmod((dir.path / "locked").c_str(), 0755);
    // Root bypasses directory write permission, so these outcomes are only checked for other
    // users.
    if (geteuid() != 0) {
        EXPECT_EQ(locked.messages.last(), "Unable to open file locked/old.FUN");
        EXPECT_EQ(dir.read("locked/old.FUN"), "old\n");
    }
    // A target that is a directory cannot be opened as a file.
    std::filesystem::create_directories(dir.path / "adir.FUN");
    Harness blocked;
    blocked.run({"SAVE adir"});
    EXPECT_EQ(blocked.messages.last(), "Unable to open file adir.FUN");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "adir.FUN"));
    // No .tmp file may be left behind in the working directory by the failed saves.
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        if (entry.path().extension() == ".tmp") ++leftovers;
    }
    EXPECT_EQ(leftovers, 0U);
}

TEST(Save, KeepsWhatTheUserSetOnTheTarget) {
    TemporaryDirectory dir;
    dir.write("real.FUN", "old\n");
    chmod((dir.path / "real.FUN").c_str(), 0604);
    // link.FUN points to real.FUN, whose mode is 0604.
    std::filesystem::create_symlink("real.FUN", dir.path / "link.FUN");
    dir.write("kept.FUN", "old\n");
    chmod((dir.path / "kept.FUN").c_str(), 0444);
    Harness h;
    h.run({"SAVE link"});
    EXPECT_EQ(h.messages.last(), "Save completed");
    // Saving through the link keeps the link a link, writes the new text into real.FUN and keeps
    // its 0604 mode.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "link.FUN"));
    EXPECT_NE(dir.read("real.FUN").find("PLOT\n"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(stat((dir.path / "real.FUN").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0604U);
    // A read-only file stays as it is, also for root.
    h.run({"SAVE kept"});
    EXPECT_EQ(h.messages.last(), "Unable to open file kept.FUN");
    EXPECT_EQ(dir.read("kept.FUN"), "old\n");
}

}  // namespace
}  // namespace kelvorin
