// What the command loop needs from the console: completed lines and
// function-key events from the editor, the echo of command-file lines, the
// full-screen actions (title screen, help, examples) and the bell. The
// full-screen console, batch mode and tests each supply one.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kelvorin {

// read_command_line's codes for input that is not text: a NUL byte, or a
// line longer than any text line.
inline constexpr int kInputNotText = -3;
inline constexpr int kInputLineEndless = -4;

class CommandConsole {
public:
    virtual ~CommandConsole() = default;

    // Start-up: the title screen (only without a command-file argument), then
    // the console colours, the console frame and the empty editor.
    virtual void show_title_screen() = 0;
    virtual void open_console() = 0;

    // 0 with a completed line in `line`; an event code 260..272 (Escape,
    // F1..F12); kKeyClosed when no input will ever come again (batch mode at
    // the end of standard input); or kInputNotText / kInputLineEndless when
    // the input turned out not to be text (batch mode's standard input),
    // after which it too gives no more lines.
    virtual int read_command_line(std::string& line) = 0;

    virtual void append_line(std::string_view text) = 0;  // LIST ON echo
    virtual void clear_editor() = 0;                       // F4
    virtual void redraw_console() = 0;                     // frame, messages area, editor
    virtual void show_help() = 0;                          // F3 and HELP
    // F5: the next built-in example starts typing itself into the editor.
    // The console calls back the session's reset (see Session) before and
    // after the example.
    virtual void start_example() = 0;
    virtual bool example_running() const = 0;
    virtual void beep() = 0;
    // DATA -: the command input handed over whole to be read as data, or
    // nullptr where it cannot be (the console's keyboard, input that already
    // gave command lines or was handed over before). No command line is read
    // from it afterwards.
    virtual std::FILE* take_input_for_data() { return nullptr; }
};

// The plot request of F1, F2 and PLOT. print_once prints this plot even when
// PRINT is off and does not wait (F2). Returns 0 when nothing was plotted
// because the points could not be computed.
class PlotService {
public:
    virtual ~PlotService() = default;
    virtual int run_plot(std::string_view argument, bool print_once) = 0;
    // TAB's axis scaling (compute_scaling with tick_mode), run after the
    // points are computed and before the table is printed; its diagnostic
    // lines go to the session's text output. Does nothing until the plot
    // code provides scaling.
    virtual void scale_for_table(int tick_mode) { (void)tick_mode; }
};

}  // namespace kelvorin
