// Command lines against the command table: messages and resulting settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "commands/harness.h"

namespace kelvorin {
namespace {

using testing::CountingPlots;
using testing::Harness;

// One scripted session: each entry of lines is fed to the console as a separate input line, and
// check is a predicate over the settings left behind. When check is an empty std::function, no
// settings are examined.
struct CommandCase {
    std::vector<const char*> lines;
    const char* message;  // last text on message line 1 ("" for none, null: not checked)
    std::function<bool(const PlotSettings&)> check;
};

// Each case gets a new Harness, so no setting or message carries over from one case to the next. A
// case with no lines shows the start-up state.
void run_cases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
        Harness h;
        // Every line is queued before the loop starts. The loop then reads them in order, just as
        // if they had been typed.
        for (const char* line : c.lines) h.console.lines({line});
        // Returns once the queued script is used up: the console's final read finds no line, as
        // the call list in ConsoleColourRedrawsBeforeTheNextEditorRead shows.
        run_command_loop(h.session);
        // The last line is reported on a failure. For a case with no lines the report is empty.
        const std::string context = c.lines.empty() ? "" : c.lines.back();
        // A null message skips this check. An empty string asserts that the message line ended up
        // blank.
        if (c.message) {
            EXPECT_EQ(h.messages.last(), c.message) << context;
        }
        if (c.check) {
            EXPECT_TRUE(c.check(h.session.settings)) << context;
        }
    }
}

// The switch cases expect several couplings. AXES OFF also clears label_on. GRID ON or LABEL ON
// turns the axes back on. AXES ON does not bring the label back. YES/NO are accepted like ON/OFF,
// in any case, and "OFFICE" is taken as OFF. A missing or unknown parameter gives the message and
// keeps the old value, so GRID stays on after "GRID MAYBE". LEG abbreviates LEGEND, but DBX and
// LEXICON are refused.
TEST(Dispatcher, SwitchesAndTheirCouplings) {
    run_cases({
        {{"AXES OFF"}, "", [](auto& s) { return s.axes_on == 0 && s.label_on == 0; }},
        {{"AXES OFF", "AXES ON"}, "", [](auto& s) { return s.axes_on == 1 && s.label_on == 0; }},
        {{"AXES OFF", "GRID ON"}, "", [](auto& s) { return s.axes_on == 1 && s.grid_on == 1; }},
        {{"AXES OFF", "LABEL ON"}, "", [](auto& s) { return s.axes_on == 1 && s.label_on == 1; }},
        {{"grid yes"}, "", [](auto& s) { return s.grid_on == 1; }},
        {{"GRID ON", "GRID NO"}, "", [](auto& s) { return s.grid_on == 0; }},
        {{"GRID ON", "GRID OFFICE"}, "", [](auto& s) { return s.grid_on == 0; }},
        {{"GRID"}, "Parameter should be ON or OFF", [](auto& s) { return s.grid_on == 0; }},
        {{"GRID ON", "GRID MAYBE"}, "Parameter should be ON or OFF", [](auto& s) { return s.grid_on == 1; }},
        {{"GRID ON", "AXES OFF", "GRID maybe"}, "Parameter should be ON or OFF",
         [](auto& s) { return s.grid_on == 1 && s.axes_on == 0; }},
        {{"ORIGIN ON", "COMMONSCALE ON", "LIST ON", "DB ON"}, "",
         [](auto& s) { return s.origin_on && s.commonscale_on && s.list_on && s.debug_on; }},
        {{"PRINT ON"}, "", [](auto& s) { return s.print_mode == 1; }},
        {{"PRINT ON", "PRINT OFF"}, "", [](auto& s) { return s.print_mode == 0; }},
        {{"DBX ON"}, "Unrecognized command", nullptr},
        // LEGEND: on from the start, a switch of its own, back on with RESET.
        {{}, nullptr, [](auto& s) { return s.legend_on == 1; }},
        {{"LEGEND OFF"}, "", [](auto& s) { return s.legend_on == 0; }},
        {{"LEG NO", "LEGEND YES"}, "", [](auto& s) { return s.legend_on == 1; }},
        {{"LEGEND OFF", "LEGEND"}, "Parameter should be ON or OFF", [](auto& s) { return s.legend_on == 0; }},
        {{"LEGEND OFF", "RESET"}, nullptr, [](auto& s) { return s.legend_on == 1; }},
        {{"LEXICON ON"}, "Unrecognized command", nullptr},
        {{"CLEAR THE SCREEN"}, "", nullptr},
    });
}

// NUMPOINTS starts at 100 and accepts 2 to 2000. The range check sees the value before truncation:
// 2000.5 is refused as above 2000, while 2.9 passes and is stored as 2. 1E308*10-1E308*10 is
// infinity minus infinity, a NaN that fails the range check with the minimum message. Text after a
// comma is ignored, so "10*5, 7" gives 50. CF with no digit addresses function 1, and colours run
// from 1 to 15.
TEST(Dispatcher, BoundedIntegersColoursAndWidths) {
    run_cases({
        {{"NUMPOINTS 1"}, "The minimum acceptable value is 2", [](auto& s) { return s.numpoints == 100; }},
        {{"NUM 200"}, "", [](auto& s) { return s.numpoints == 200; }},
        {{"NONSENSE 50"}, "", [](auto& s) { return s.numpoints == 50; }},
        {{"NUMPOINTS 2000.5"}, "The maximum acceptable value is 2000", [](auto& s) { return s.numpoints == 100; }},
        {{"NUMPOINTS 2.9"}, "", [](auto& s) { return s.numpoints == 2; }},
        {{"NUMPOINTS 1.9"}, "The minimum acceptable value is 2", nullptr},
        // Not a number lies in no range.
        {{"NUMPOINTS 1E308*10-1E308*10"}, "The minimum acceptable value is 2", [](auto& s) { return s.numpoints == 100; }},
        {{"NUMPOINTS X"}, "Only a constant expression may be specified", [](auto& s) { return s.numpoints == 100; }},
        {{"NUMPOINTS 10*5, 7"}, "", [](auto& s) { return s.numpoints == 50; }},
        {{"CF5 3"}, "Function # must be in range 1 to 4", [](auto& s) { return s.function_color[0] == 2; }},
        {{"CF 3"}, "", [](auto& s) { return s.function_color[0] == 3; }},
        {{"CF3 9"}, "", [](auto& s) { return s.function_color[2] == 9; }},
        {{"CF1 0"}, "The minimum acceptable value is 1", [](auto& s) { return s.function_color[0] == 2; }},
        {{"CF1 16"}, "The maximum acceptable value is 15", nullptr},
        {{"CAXES 12", "CGRID 13", "CTITLE 14"}, "",
         [](auto& s) { return s.axes_color == 12 && s.grid_color == 13 && s.title_color == 14; }},
        {{"WAXES 6", "WGRID 5", "WF2 4", "WF 2"}, "",
         [](auto& s) {
             // WF with no digit sets function 1's width (index 0), while WF2 sets index 1. Widths
             // are capped at 6, and axes_width starts at 3.
             return s.axes_width == 6 && s.grid_width == 5 && s.function_width[1] == 4 && s.function_width[0] == 2;
         }},
        {{"WF0 3"}, "Function # must be in range 1 to 4", nullptr},
        {{"WAXES 7"}, "The maximum acceptable value is 6", [](auto& s) { return s.axes_width == 3; }},
    });
}

// Colour words are matched by their start, so REDDISH is read as RED. Words after a complete
// phrase are ignored ("then more"). A phrase that ends after ON, or joins colours with another
// word, is refused and keeps the start-up value, e.g. color_head 3 and color_message 2. COLORHEADS
// is not taken as COLORHEAD.
TEST(Dispatcher, ConsoleColours) {
    run_cases({
        {{"COLORHEAD WHITE ON BLUE"}, "", [](auto& s) { return s.color_head == 0x17; }},
        {{"colormsg red"}, "", [](auto& s) { return s.color_message == 4; }},
        {{"COLORMESSAGE  YELLOW"}, "Invalid color keyword", [](auto& s) { return s.color_message == 2; }},
        {{"COLORHEAD RED ON"}, "Invalid color phrase", [](auto& s) { return s.color_head == 3; }},
        {{"COLORHEAD RED AND BLUE"}, "Invalid color phrase", nullptr},
        {{"COLORHEAD RED ON PURPLE"}, "Invalid color keyword", nullptr},
        {{"COLORHEADS RED"}, "Unrecognized command", nullptr},
        {{"COLORBORDER BLACK ON BLACK"}, "", [](auto& s) { return s.color_border == 7; }},
        {{"COLOREDIT REDDISH ON GREENISH"}, "", [](auto& s) { return s.color_edit == 0x24; }},
        {{"COLORHELP CYAN ON MAGENTA then more"}, "", [](auto& s) { return s.color_help == 0x53; }},
        {{"COLORHELPHEAD BROWN"}, "", [](auto& s) { return s.color_help_head == 6; }},
    });
}

TEST(Dispatcher, ConsoleColourRedrawsBeforeTheNextEditorRead) {
    Harness h;
    // The colour command runs first, so the redraw it asks for must come before the read that
    // fetches AXES ON.
    h.run({"COLORHEAD WHITE ON BLUE", "AXES ON"});
    EXPECT_TRUE(h.session.settings.color_head == 0x17);
    // read, redraw, read, read (end of script)
    const std::vector<std::string> expected{"read", "redraw", "read", "read"};
    // The one redraw sits between the first two reads. The final read is the one that finds the
    // script ended.
    EXPECT_EQ(h.console.calls, expected);
    // The pending flag is cleared once the redraw is done, so later reads do not redraw again.
    EXPECT_FALSE(h.session.console_redraw_pending);
}

TEST(Dispatcher, DomainAndParameters) {
    run_cases({
        {{"DOMAIN 10,-10"}, "", [](auto& s) { return s.domain_min == -10 && s.domain_max == 10; }},
        {{"DOMAIN 3,3"}, "Invalid domain", [](auto& s) { return s.domain_min == 0 && s.domain_max == kTwoPi; }},
        {{"RA 0,5"}, "", [](auto& s) { return s.domain_min == 0 && s.domain_max == 5; }},
        {{"DOM -PI , 2*PI"}, "", [](auto& s) { return s.domain_min == -kTwoPi / 2 && s.domain_max == kTwoPi; }},
        {{"DOMAIN"}, "", [](auto& s) { return s.domain_max == kTwoPi; }},
        // A single value, or a second one that is missing, is no domain.
        {{"DOMAIN 5"}, "Invalid domain", [](auto& s) { return s.domain_max == kTwoPi; }},
        {{"DOMAIN 5,"}, "Invalid domain", [](auto& s) { return s.domain_max == kTwoPi; }},
        {{"DOMAIN 5 6"}, "Invalid domain", [](auto& s) { return s.domain_max == kTwoPi; }},
        {{"DOMAIN 0,1E308*10"}, "Invalid domain", [](auto& s) { return s.domain_max == kTwoPi; }},
        {{"DOMAIN -1E308,1E308"}, "Invalid domain", [](auto& s) { return s.domain_max == kTwoPi; }},
        {{"DOMAIN -1E307,1E308"}, "", [](auto& s) { return s.domain_max == 1E308; }},
        {{"DOMAIN 1,X"}, "Only a constant expression may be specified", [](auto& s) { return s.domain_min == 0; }},
        {{"DOIT 1,2"}, "Unrecognized command", nullptr},
        {{"P3 2.5"}, "", [](auto& s) { return s.param_defined[3] == 1 && s.param_value[3] == 2.5; }},
        {{"P3 2.5", "P3"}, "", [](auto& s) { return s.param_defined[3] == 0 && s.param_value[3] == 2.5; }},
        {{"P3 2.5", "P3 X"}, "Only a constant expression may be specified",
         [](auto& s) { return s.param_defined[3] == 1 && s.param_value[3] == 2.5; }},
        {{"P0 1", "P9 P0*3"}, "Only a constant expression may be specified",
         [](auto& s) { return s.param_defined[9] == 0; }},
        {{"P10 4"}, "Unrecognized command", nullptr},
        {{"CALC 1+2"}, "3", nullptr},
        {{"CALCULATE 1E10/4"}, "2.5E+09", nullptr},
        {{"CALC X"}, "Only a constant expression may be specified", nullptr},
    });
}

// YRANGE fixes the y axis only for ymin below ymax. With no argument, or with the word auto,
// fitting is switched back on. Every refusal leaves the earlier -1..2 in place.
TEST(Dispatcher, YRangeFixesTheYAxisOrFitsItAgain) {
    const char* refused = "Invalid y range: give YRANGE ymin,ymax with ymin below ymax";
    // Shared check: the range set by the first line of each case survives the second line.
    const auto unchanged = [](const PlotSettings& s) { return s.yrange_on && s.yrange_min == -1 && s.yrange_max == 2; };
    run_cases({
        {{"YRANGE -1,2"}, "", unchanged},
        {{"YRA -2*PI, PI"}, "", [](auto& s) { return s.yrange_on && s.yrange_min == -2 * 3.141592653589793; }},
        {{"YRANGE -1,2", "YRANGE"}, "", [](auto& s) { return !s.yrange_on; }},
        {{"YRANGE -1,2", "yrange auto"}, "", [](auto& s) { return !s.yrange_on; }},
        // Refusals change nothing.
        {{"YRANGE -1,2", "YRANGE 2,-1"}, refused, unchanged},
        {{"YRANGE -1,2", "YRANGE 3,3"}, refused, unchanged},
        {{"YRANGE -1,2", "YRANGE 5"}, refused, unchanged},
        {{"YRANGE -1,2", "YRANGE 5,"}, refused, unchanged},
        {{"YRANGE -1,2", "YRANGE 0,1E308*10"}, refused, unchanged},
        {{"YRANGE -1,2", "YRANGE -1E308,1E308"}, refused, unchanged},
        {{"YRANGE -1,2", "YRANGE 1,X"}, "Only a constant expression may be specified", unchanged},
        {{"YRANGE -1,2", "YRANGE AUTOMATIC"}, "Invalid word or variable name: 'AUTOMAT'", unchanged},
        {{"YRANGE -1,2", "RESET"}, nullptr, [](auto& s) { return !s.yrange_on; }},
        // Lines read before keep their meaning: "Y RANGE" still defines Y.
        {{"Y RANGE"}, "Invalid word or variable name: 'RANGE'", [](auto& s) { return !s.yrange_on; }},
    });
}

// Only the presence of a message is asserted here, not its text, along with the default upper
// bound staying at 2π.
TEST(Dispatcher, DomainStartingWithACommaIsRefused) {
    Harness h;
    h.run({"DOMAIN ,5"});
    EXPECT_FALSE(h.messages.last().empty());
    EXPECT_EQ(h.session.settings.domain_max, kTwoPi);
}

// A title keeps its case and may hold 79 characters. At 80 the title is refused and the earlier
// one is kept. A bare TITLE clears it. PRE maps 150 to 1 and 300 to 2. A value inside 0..9999 that
// is neither of those gives the message and sets 1. Values outside that range, or non-constants,
// keep the previous setting. WIDTH takes any number, negatives included.
TEST(Dispatcher, TextsAndPrinterSettings) {
    const std::string title79(79, 'T');
    const std::string title80 = "TITLE " + std::string(80, 'T');
    // A name longer than a line reaches the command through a continuation.
    const std::string device_start = "PDEVICE " + std::string(50, 'd') + "-";
    const std::string long_device_end(50, 'd');
    const std::string ok_device_end(49, 'd');
    const std::string title79_line = "TITLE " + title79;
    run_cases({
        {{"TITLE My Plot (mixed case)"}, "", [](auto& s) { return s.title == "My Plot (mixed case)"; }},
        {{title79_line.c_str()}, "", [&](auto& s) { return s.title == title79; }},
        {{"TITLE kept", title80.c_str()}, "Title string too long", [](auto& s) { return s.title == "kept"; }},
        {{"TITLE kept", "TITLE"}, "", [](auto& s) { return s.title.empty(); }},
        {{"PDEVICE /tmp/Out.pcl"}, "", [](auto& s) { return s.printer_device == "/tmp/Out.pcl"; }},
        {{device_start.c_str(), ok_device_end.c_str()}, "", [](auto& s) { return s.printer_device.size() == 99; }},
        {{device_start.c_str(), long_device_end.c_str()}, "Printer device name too long",
         [](auto& s) { return s.printer_device == "PRN"; }},
        {{"PRE 300"}, "", [](auto& s) { return s.printer_resolution == 2; }},
        {{"PRE 300", "PRE 150"}, "", [](auto& s) { return s.printer_resolution == 1; }},
        {{"PRE 300", "PRE 600"}, "Resolution must be 150 or 300.", [](auto& s) { return s.printer_resolution == 1; }},
        // A refused value keeps the resolution.
        {{"PRE 300", "PRE 10000"}, "The maximum acceptable value is 9999",
         [](auto& s) { return s.printer_resolution == 2; }},
        {{"PRE 300", "PRE X"}, "Only a constant expression may be specified",
         [](auto& s) { return s.printer_resolution == 2; }},
        {{"WIDTH 5.5"}, "", [](auto& s) { return s.print_width == 5.5; }},
        {{"WID -2"}, "", [](auto& s) { return s.print_width == -2; }},
    });
}

// Y of X gives a Cartesian plot, R of A a polar one, Y with X of T a parametric one, and R with A
// of T a polar-parametric one. A definition from another kind clears the other slots, so R after
// Y1 and Y2 leaves only slot 1. A constant body is kept with a warning. A wrong variable is
// refused and sets no kind. A bare "Y2" deletes slot 2. A definition that fails to compile leaves
// the old text.
TEST(Dispatcher, FunctionDefinitionsChooseThePlotKind) {
    run_cases({
        {{"y = sin(x)"}, "",
         [](auto& s) { return s.plot_kind == kKindCartesian && s.functions[0].primary_text == "y = sin(x)"; }},
        {{"Y2=COS(X)"}, "", [](auto& s) { return s.functions[1].defined() && !s.functions[0].defined(); }},
        {{"Y1=SIN(X)", "Y2=COS(X)", "R=LOG(A)"}, "",
         [](auto& s) {
             return s.plot_kind == kKindPolar && s.functions[0].defined() && !s.functions[1].defined();
         }},
        {{"Y1=SIN(T)", "X1=COS(T)"}, "",
         [](auto& s) {
             return s.plot_kind == kKindParametric && s.functions[0].primary_code && s.functions[0].secondary_code;
         }},
        {{"Y=5"}, "No independent variable", [](auto& s) { return s.plot_kind == kKindCartesian && s.functions[0].defined(); }},
        {{"R=5"}, "No independent variable", [](auto& s) { return s.plot_kind == kKindPolar; }},
        {{"Y=A"}, "Improper independent variable", [](auto& s) { return s.plot_kind == kKindNone; }},
        {{"R=X"}, "Improper independent variable", [](auto& s) { return s.plot_kind == kKindNone; }},
        {{"Y1=SIN(X)", "X1=COS(X)"}, "X must be a function of T",
         [](auto& s) { return s.plot_kind == kKindCartesian && !s.functions[0].secondary_code; }},
        {{"A1=5"}, "A must be a function of T", [](auto& s) { return s.plot_kind == kKindNone; }},
        {{"R1=A", "Y1=SIN(X)"}, "",
         [](auto& s) { return s.plot_kind == kKindCartesian && s.functions[0].primary_text == "Y1=SIN(X)"; }},
        {{"Y1=SIN(X)", "Y2=COS(X)", "Y2"}, "",
         [](auto& s) { return s.functions[0].defined() && !s.functions[1].defined() && s.plot_kind == 1; }},
        {{"R=T", "A=T*2"}, "", [](auto& s) { return s.plot_kind == kKindPolarParametric; }},
        {{"Y12=X"}, "", [](auto& s) { return s.functions[0].defined(); }},
        {{"Y5=X"}, "Function # must be in range 1 to 4", [](auto& s) { return s.plot_kind == kKindNone; }},
        {{"YA=X"}, "Unrecognized command", nullptr},
        {{"Y1=SIN(X)", "Y1=SIN("}, nullptr, [](auto& s) { return s.functions[0].primary_text == "Y1=SIN(X)"; }},
    });
}

// The three lines are joined through '-' continuations. Its refusal must leave slot 1 with the
// earlier SIN(X) text, not with a cleared or partial definition.
TEST(Dispatcher, OverlongDefinitionIsRefusedAndTheSlotKept) {
    // 200 characters fit the joined line but not the recorded definition.
    std::string first = "Y1=X+" + std::string(70, ' ') + "-";
    std::string second = std::string(60, ' ') + "1+" + std::string(50, ' ') + "-";
    std::string third = std::string(13, ' ') + "2";
    Harness h;
    h.run({"Y1=SIN(X)", first.c_str(), second.c_str(), third.c_str()});
    EXPECT_EQ(h.messages.last(), "Command line is too long");
    EXPECT_EQ(h.session.settings.functions[0].primary_text, "Y1=SIN(X)");
}

// Exit words may be abbreviated and carry trailing text. The loop stops at once, so the NUMPOINTS
// line after it never runs and numpoints stays at 100.
TEST(Dispatcher, ExitCommandsEndTheLoopWithStatusZero) {
    for (const char* line : {"EXIT", "exi", "STOP", "QUIT now"}) {
        Harness h;
        EXPECT_EQ(h.run({line, "NUMPOINTS 5"}), 0);
        EXPECT_EQ(h.session.settings.numpoints, 100) << line;
        EXPECT_TRUE(h.session.ending());
    }
}

// P, PL and PLOT all reach the attached service, which receives the text after the keyword ("" or
// "5"). HELP shows the help and then redraws the console before the final read.
TEST(Dispatcher, PlotCommandsReachThePlotService) {
    Harness h;
    CountingPlots plots;
    h.session.attach_plot_service(plots);
    h.run({"P", "PL 5", "PLOT", "HELP"});
    const std::vector<std::string> expected{"", "5", ""};
    EXPECT_EQ(plots.arguments, expected);
    EXPECT_EQ(h.console.calls[h.console.calls.size() - 3], "help");
    EXPECT_EQ(h.console.calls[h.console.calls.size() - 2], "redraw");
}

// RESET clears functions, parameters, domain, point count, switches, plot colours, widths, title
// and the compiler's independent variable. Printing, LIST, DB and the console colours keep their
// values: color_head stays at 4 from "COLORHEAD RED".
TEST(Dispatcher, ResetRestoresTheStartUpValuesButKeepsPrinterSettings) {
    Harness h;
    h.run({"Y1=SIN(X)", "TITLE t", "P1 3", "DOMAIN 1,2", "NUM 7", "GRID ON", "ORIGIN ON", "COMMON ON", "CF2 9",
           "WF3 1", "CAXES 1", "PRINT ON", "PDEVICE out.pcl", "PRE 300", "WID 4", "LIST ON", "DB ON",
           "COLORHEAD RED", "RESET"});
    const PlotSettings& s = h.session.settings;
    const PlotSettings fresh;
    EXPECT_EQ(h.messages.last(), "Kelvorin has been reset");
    EXPECT_FALSE(s.functions[0].defined());
    EXPECT_TRUE(s.functions[0].primary_text.empty());
    EXPECT_EQ(s.plot_kind, kKindNone);
    EXPECT_EQ(s.param_defined, fresh.param_defined);
    EXPECT_EQ(s.param_value, fresh.param_value);
    EXPECT_EQ(s.domain_min, 0.0);
    EXPECT_EQ(s.domain_max, kTwoPi);
    EXPECT_EQ(s.numpoints, 100);
    EXPECT_EQ(s.grid_on + s.origin_on + s.commonscale_on, 0);
    EXPECT_EQ(s.function_color, fresh.function_color);
    EXPECT_EQ(s.function_width, fresh.function_width);
    EXPECT_EQ(s.axes_color, 3);
    EXPECT_TRUE(s.title.empty());
    EXPECT_EQ(s.print_mode, 1);
    EXPECT_EQ(s.printer_device, "out.pcl");
    EXPECT_EQ(s.printer_resolution, 2);
    EXPECT_EQ(s.print_width, 4.0);
    EXPECT_EQ(s.list_on, 1);
    EXPECT_EQ(s.debug_on, 1);
    EXPECT_EQ(s.color_head, 4);
    EXPECT_EQ(h.session.compiler.independent_variable(), expr::kNoVariable);
}

// While the console reports that an example is running, RESET still restores the settings but
// leaves the message line blank.
TEST(Dispatcher, ResetIsQuietWhileAnExampleRuns) {
    Harness h;
    h.console.example = true;
    h.run({"NUM 5", "RESET"});
    EXPECT_EQ(h.session.settings.numpoints, 100);
    EXPECT_EQ(h.messages.last(), "");
}

// The fake clock starts at 1000 seconds, so each difference is the time waited. DISPLAY shows its
// text for three seconds, or until a key, which it consumes. PAUSE beeps on each unrecognised key
// and keeps waiting. A positive count waits about that many seconds. A negative one does not wait.
TEST(Dispatcher, DisplayAndPauseWaitForTheClockOrAKey) {
    {
        Harness h;
        h.run({"DISPLAY  Hello There"});
        EXPECT_EQ(h.messages.last(), "Hello There");
        EXPECT_GE(h.clock.seconds - 1000, 3);  // waited for three seconds
    }
    {
        Harness h;
        h.keyboard.keys = {'x', 'y'};
        h.run({"DISPLAY shown"});
        EXPECT_EQ(h.keyboard.keys.size(), 1U);  // one key ended the wait and was read
    }
    {
        Harness h;
        h.keyboard.keys = {kKeyUnknown, kKeyUnknown, 'k', 'z'};
        h.run({"PAUSE"});
        EXPECT_EQ(h.keyboard.keys.size(), 1U);
        EXPECT_EQ(std::count(h.console.calls.begin(), h.console.calls.end(), "beep"), 2);
    }
    {
        Harness h;
        h.run({"PAUSE 5"});
        EXPECT_GE(h.clock.seconds - 1000, 5);
        EXPECT_LT(h.clock.seconds - 1000, 10);
    }
    {
        Harness h;
        h.keyboard.keys = {'a'};
        h.run({"PAUSE -3"});
        EXPECT_EQ(h.keyboard.keys.size(), 1U);  // no wait, the key stays
        h.console.lines({"PAUSE 0.5"});
        run_command_loop(h.session);
        // 0.5 is truncated to 0, and PAUSE 0 waits for a key. That consumes the 'a' left by the
        // negative pause.
        EXPECT_TRUE(h.keyboard.keys.empty());  // truncated to 0: waits for a key
    }
}

// The first two lines join into a keyword of 100 N's, of which the first 79 are kept; the cases
// expect it still to set numpoints. In the third line the 79 Z's fill the keyword, and with it
// unrecognised the AXES OFF that follows is never applied, so axes_on stays 1.
TEST(Dispatcher, KeywordLongerThanTheBufferKeepsItsFirst79Characters) {
    const std::string numpoints_start = std::string(90, 'N') + "-";
    const std::string numpoints_end = std::string(10, 'N') + " 50";
    const std::string unknown = std::string(79, 'Z') + "AXES OFF";
    Harness h;
    h.run({numpoints_start.c_str(), numpoints_end.c_str(), unknown.c_str()});
    EXPECT_EQ(h.session.settings.numpoints, 50);
    EXPECT_EQ(h.messages.last(), "Unrecognized command");
    EXPECT_EQ(h.session.settings.axes_on, 1);
}

}  // namespace
}  // namespace kelvorin
