// The command loop: physical lines, comments, continuation, the joined-line
// limit, the keyword split, editor events and the start-up order.
#include <gtest/gtest.h>

#include "commands/harness.h"

namespace kelvorin {
namespace {

using testing::CountingPlots;
using testing::Harness;
using testing::TemporaryDirectory;

TEST(CommandLine, SplitIntoKeywordAndArgument) {
    struct Case {
        const char* line;
        const char* keyword;
        const char* argument;
    };
    const Case cases[] = {
        {"y = sin(x)", "Y", "sin(x)"},
        {"=5", "", "5"},
        {" \tgrid\t on", "GRID", "on"},
        {"Y2=COS(X)", "Y2", "COS(X)"},
        {"TITLE  = =x", "TITLE", "=x"},
        {"", "", ""},
        {"(1+2)", "", "(1+2)"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        const SplitLine split = split_command_line(line.data());
        EXPECT_EQ(split.keyword, c.keyword) << c.line;
        EXPECT_STREQ(split.argument, c.argument) << c.line;
    }
}

TEST(CommandLine, CommentsTrailingSpacesAndContinuation) {
    struct Case {
        const char* piece;
        const char* trimmed;
        bool continues;
        bool starts_command = false;
    };
    const Case cases[] = {
        {"AXES OFF ! no axes", "AXES OFF", false},
        {"Y=SIN(X)+ -", "Y=SIN(X)+ ", true},
        {"Y=SIN(X)+ - ", "Y=SIN(X)+ ", true},
        {"Y=SIN(X)+ -!comment", "Y=SIN(X)+ ", true},
        {"Y=1-\t", "Y=1-\t", false},
        {"-", "", true},
        {"! only a comment -", "", false},
        // "DATA -" names standard input, but only as a whole command.
        {"data - ! from the pipe", "data -", false, true},
        {"DAT\t-", "DAT\t-", false, true},
        {"DATA -", "DATA ", true},
        {"DATA name -", "DATA name ", true, true},
        {"DISPLAY -", "DISPLAY ", true, true},
    };
    for (const Case& c : cases) {
        std::string piece = c.piece;
        EXPECT_EQ(trim_physical_line(piece, c.starts_command), c.continues) << c.piece;
        EXPECT_EQ(piece, c.trimmed) << c.piece;
    }
}

TEST(CommandLoop, ContinuedLinesFormOneCommand) {
    Harness h;
    h.run({"Y=SIN(X)+ -", "COS(X)"});
    EXPECT_EQ(h.session.settings.functions[0].primary_text, "Y=SIN(X)+ COS(X)");
}

TEST(CommandLoop, LineThatPassesTheJoinedLimitIsRefusedWhole) {
    const std::string first = "TITLE " + std::string(70, 'a') + "-";     // 76 after the mark is dropped
    const std::string second = std::string(76, 'b') + "-";               // 152
    const std::string too_long = std::string(52, 'c') + "-";             // 204: passes the limit
    const std::string last = "d";                                         // still part of the line
    Harness h;
    h.run({"TITLE kept", first.c_str(), second.c_str(), too_long.c_str(), last.c_str(), "NUM 7"});
    // Nothing of the line ran (its title would be refused as too long for
    // the field); the next line runs as usual.
    EXPECT_EQ(h.messages.log(), std::vector<std::string>{"Command line is too long"});
    EXPECT_EQ(h.session.settings.title, "kept");
    EXPECT_EQ(h.session.settings.numpoints, 7);

    Harness exact;
    const std::string fits = std::string(51, 'c') + "-";  // 203 exactly
    exact.run({first.c_str(), second.c_str(), fits.c_str(), ""});
    EXPECT_EQ(exact.messages.log().front(), "Title string too long");
}

TEST(CommandLoop, EventsKeepAPendingContinuation) {
    Harness h;
    CountingPlots plots;
    h.session.attach_plot_service(plots);
    h.console.lines({"Y=SIN(X)+ -"});
    h.console.event(kKeyF1);
    h.console.lines({"COS(X)"});
    run_command_loop(h.session);
    EXPECT_EQ(plots.arguments.size(), 1U);
    EXPECT_EQ(h.session.settings.functions[0].primary_text, "Y=SIN(X)+ COS(X)");
}

TEST(CommandLoop, EventTable) {
    {
        Harness h;
        h.console.event(kKeyF6);
        h.console.event(kKeyF10);
        run_command_loop(h.session);
        EXPECT_EQ(h.messages.log(), (std::vector<std::string>{"Invalid function", "Invalid function"}));
    }
    for (int key : {kKeyEscape, kKeyF7}) {
        Harness h;
        h.console.event(key);
        h.console.lines({"NUM 5"});
        EXPECT_EQ(run_command_loop(h.session), 0);
        EXPECT_EQ(h.session.settings.numpoints, 100);
    }
    {
        // F2 asks for one printed plot and leaves the print mode alone.
        struct PrintModeProbe : PlotService {
            explicit PrintModeProbe(Session& s) : session(s) {}
            int run_plot(std::string_view, bool print_once) override {
                seen = print_once;
                return 1;
            }
            Session& session;
            int seen = -1;
        };
        Harness h;
        PrintModeProbe probe(h.session);
        h.session.attach_plot_service(probe);
        h.console.event(kKeyF2);
        run_command_loop(h.session);
        EXPECT_EQ(probe.seen, 1);
        EXPECT_EQ(h.session.settings.print_mode, 0);
    }
    {
        Harness h;
        h.console.lines({"NUM 5"});
        h.console.event(kKeyF4);
        h.console.event(kKeyF3);
        h.console.event(kKeyF5);
        run_command_loop(h.session);
        EXPECT_EQ(h.session.settings.numpoints, 100);
        EXPECT_EQ(h.messages.log(), (std::vector<std::string>{"Kelvorin has been reset"}));
        const std::vector<std::string> expected{"read", "read", "clear_editor", "read", "help",
                                                "redraw", "read", "example", "read"};
        EXPECT_EQ(h.console.calls, expected);
    }
}

TEST(CommandLoop, MessagesClearBeforeTheNextTypedLineAndBeforeEvents) {
    Harness h;
    std::vector<std::string> shown_at_read;
    h.console.on_read = [&](int, const std::string&) { shown_at_read.push_back(h.messages.line(1)); };
    h.console.lines({"GRID", "AXES ON"});
    h.console.event(kKeyF6);
    h.console.event(kKeyF8);
    run_command_loop(h.session);
    // The message stays until the next line arrives, then is cleared before
    // that line runs, and before an event is handled.
    EXPECT_EQ(shown_at_read[1], "Parameter should be ON or OFF");
    EXPECT_EQ(h.messages.line(1), "Invalid function");
    EXPECT_EQ(h.messages.log().size(), 3U);
}

TEST(CommandFiles, LinesCommentsAndContinuationFromAFile) {
    TemporaryDirectory dir;
    dir.write("plots.fun", "AXES OFF ! no axes\nY=SIN(X)+ -\r\nCOS(X)\nGRID\nNUM 7\n");
    Harness h;
    h.run({"DO PLOTS"});
    EXPECT_EQ(h.session.settings.axes_on, 0);
    EXPECT_EQ(h.session.settings.functions[0].primary_text, "Y=SIN(X)+ COS(X)");
    EXPECT_EQ(h.session.settings.numpoints, 7);
    // Messages are not cleared while the file runs.
    EXPECT_EQ(h.messages.last(), "Parameter should be ON or OFF");
}

TEST(CommandFiles, LineLongerThan98IsRefusedWhole) {
    TemporaryDirectory dir;
    // 98 characters (also before a carriage return) are a line that runs.
    const std::string exact = "NUM 3 !" + std::string(91, '-');
    // 99 characters: refused whole, so its tail never runs as a command of
    // its own, nor does the continuation it asks for.
    const std::string long_line = "NUM 4" + std::string(87, ' ') + "GRID ON";
    const std::string long_continued = "TITLE " + std::string(93, 'x') + "-";
    // A long comment is part of the line too.
    const std::string long_comment = "CF1 5 !" + std::string(92, '-');
    dir.write("long.fun", exact + "\r\n" + long_line + "\nNUM 9\n" + long_continued + "\nCF2 6\n" + long_comment +
                              "\nWF1 2\n");
    Harness h;
    h.session.settings.list_on = 1;
    h.run({"DO LONG"});
    EXPECT_EQ(h.console.appended.size(), 7U);
    EXPECT_EQ(h.console.appended[1], long_line);  // echoed whole
    EXPECT_EQ(h.session.settings.numpoints, 9);
    EXPECT_EQ(h.session.settings.grid_on, 0);
    EXPECT_EQ(h.session.settings.title, "");
    EXPECT_EQ(h.session.settings.function_color[1], 1);  // the continuation was part of the refused command
    EXPECT_EQ(h.session.settings.function_color[0], 2);
    EXPECT_EQ(h.session.settings.function_width[0], 2);
    EXPECT_EQ(h.messages.log(), (std::vector<std::string>{"Command line is too long", "Command line is too long",
                                                           "Command line is too long"}));
}

// A command file that is not text ends at once with a message, and the file
// that ran it goes on; lines before the fault have run.
TEST(CommandFiles, FileThatIsNotTextEndsThere) {
    TemporaryDirectory dir;
    dir.write("outer.fun", "DO BINARY\nNUM 7\nDO ENDLESS\nCF1 5\n");
    dir.write("binary.fun", std::string("NUM 5\nGRID\0ON\nAXES OFF\n", 24));
    dir.write("endless.fun", "GRID ON\n" + std::string(kLongestTextLine + 1, ' ') + "\nAXES OFF\n");
    Harness h;
    h.run({"DO OUTER"});
    EXPECT_EQ(h.messages.log(),
              (std::vector<std::string>{"Stopped reading binary.fun: it holds a NUL byte, so it is not text",
                                        "Stopped reading endless.fun: a line is longer than 4096 characters"}));
    EXPECT_EQ(h.session.settings.grid_on, 1);
    EXPECT_EQ(h.session.settings.axes_on, 1);
    EXPECT_EQ(h.session.settings.numpoints, 7);
    EXPECT_EQ(h.session.settings.function_color[0], 5);
    EXPECT_EQ(h.session.sources.depth(), 0);

    // The longest text line is no fault (it is refused as a command).
    dir.write("widest.fun", std::string(kLongestTextLine, ' ') + "\r\nNUM 8\n");
    Harness widest;
    widest.run({"DO WIDEST"});
    EXPECT_EQ(widest.messages.log(), std::vector<std::string>{"Command line is too long"});
    EXPECT_EQ(widest.session.settings.numpoints, 8);
}

TEST(CommandFiles, NestedFilesAndAFailingDoAbandonsThemAll) {
    TemporaryDirectory dir;
    dir.write("outer.fun", "NUM 11\nDO INNER\nCF1 5\n");
    dir.write("inner.fun", "GRID ON\nDO missing\nAXES OFF\n");
    {
        dir.write("good.fun", "NUM 11\nDO GOODINNER\nCF1 5\n");
        dir.write("goodinner.fun", "GRID ON\n");
        Harness h;
        h.run({"DO GOOD"});
        EXPECT_EQ(h.session.settings.numpoints, 11);
        EXPECT_EQ(h.session.settings.grid_on, 1);
        EXPECT_EQ(h.session.settings.function_color[0], 5);
    }
    Harness h;
    h.run({"DO OUTER", "NUM 12"});
    EXPECT_EQ(h.messages.log().back(), "Unable to open file missing.FUN");
    EXPECT_EQ(h.session.settings.grid_on, 1);
    EXPECT_EQ(h.session.settings.axes_on, 1);             // rest of INNER abandoned
    EXPECT_EQ(h.session.settings.function_color[0], 2);   // rest of OUTER abandoned
    EXPECT_EQ(h.session.settings.numpoints, 12);           // back at the editor
    EXPECT_EQ(h.session.sources.depth(), 0);
}

TEST(CommandFiles, ContinuationAcrossTheEndOfAFile) {
    TemporaryDirectory dir;
    dir.write("inner.fun", "Y=SIN(X)+ -");
    dir.write("outer.fun", "DO INNER\nCOS(X)\n");
    Harness h;
    h.run({"DO OUTER"});
    EXPECT_EQ(h.session.settings.functions[0].primary_text, "Y=SIN(X)+ COS(X)");

    Harness from_editor;
    from_editor.run({"DO INNER", "2*X"});
    EXPECT_EQ(from_editor.session.settings.functions[0].primary_text, "Y=SIN(X)+ 2*X");
}

TEST(CommandFiles, MoreThanTenNestedFilesAreRefused) {
    TemporaryDirectory dir;
    // A file that runs itself: the eleventh level is refused and every file
    // in progress is abandoned.
    dir.write("self.fun", "DO SELF\n");
    Harness h;
    h.run({"LIST ON", "DO SELF"});
    EXPECT_EQ(h.console.appended.size(), 10U);
    EXPECT_EQ(h.messages.last(), "Too many nested command files to open SELF.FUN");
    EXPECT_EQ(h.session.sources.depth(), 0);
}

TEST(CommandFiles, ListOnEchoesFileLinesAndResetIsQuietInFiles) {
    TemporaryDirectory dir;
    dir.write("a.fun", "NUM 5\nRESET\n");
    Harness h;
    h.run({"LIST ON", "DO A"});
    EXPECT_EQ(h.console.appended, (std::vector<std::string>{"NUM 5", "RESET"}));
    EXPECT_EQ(h.session.settings.numpoints, 100);
    EXPECT_EQ(h.messages.last(), "");
}

TEST(StartUp, OrderOfFilesAndMessages) {
    TemporaryDirectory dir;
    dir.write("KELVORIN.INI", "CALC 1\nDO SETUP\nCALC 3\n");
    dir.write("setup.fun", "CALC 2\n");
    dir.write("cmd.fun", "CALC 4\n");
    Harness h;
    h.console.lines({"CALC 5"});
    EXPECT_EQ(run_program(h.session, std::string("cmd")), 0);
    EXPECT_EQ(h.console.calls.front(), "open");  // no title screen with a file
    EXPECT_EQ(h.messages.log(), (std::vector<std::string>{"Enter function definition or Kelvorin commands.",
                                                           "Press F3 if you need help.  Press F5 to run an example.",
                                                           "Press ESC to exit from Kelvorin to the shell.", "1",
                                                           "2", "3", "4", "5"}));
}

TEST(StartUp, TitleScreenWithoutAFileAndMissingFilesReported) {
    TemporaryDirectory dir;
    Harness h;
    run_program(h.session, std::nullopt);
    EXPECT_EQ(h.console.calls[0], "title");
    EXPECT_EQ(h.console.calls[1], "open");
    EXPECT_EQ(h.messages.log().size(), 3U);  // nothing said about KELVORIN.INI

    Harness missing;
    run_program(missing.session, std::string("nothere"));
    EXPECT_EQ(missing.messages.log().front(), "Unable to open file nothere.FUN");
}

}  // namespace
}  // namespace kelvorin
