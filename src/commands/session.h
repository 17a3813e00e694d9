// Session: owns the system's single instances and the interfaces to the
// outside world, and hands each operation what it needs. No state lives in
// globals, so two sessions in one process never share anything.
//
// The console is attached after construction; until then a silent console
// without input stands in. The plot service is the session's own plot
// driver with the command-side steps around it (PlotCommand) unless another
// is attached. end_program never leaves the process:
// it asks the command loop to return the exit status.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "commands/command_console.h"
#include "commands/command_source.h"
#include "curve/plot_settings.h"
#include "core/font_search.h"
#include "core/messages.h"
#include "core/outside_world.h"
#include "curve/point_buffer.h"
#include "expr/expression.h"

namespace kelvorin {

namespace plot {
class PlotDriver;
}
struct SessionPlots;

class Session {
public:
    // The interfaces must outlive the session.
    Session(Messages& messages, Keyboard& keyboard, Clock& clock, TextOutput& output);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Messages& messages;
    Keyboard& keyboard;
    Clock& clock;
    TextOutput& output;

    PlotSettings settings;
    expr::ExpressionCompiler compiler;

private:
    OwnedPointBuffer owned_points_ = make_point_buffer();

public:
    PointBuffer& points = *owned_points_;
    CommandSource sources;

    // Set by the console-colour commands; the loop redraws the console
    // before the next editor read and clears it.
    bool console_redraw_pending = false;
    // "FILE:LINE" of the command-file line the running command starts on;
    // empty for a line typed at the console or read from standard input.
    // Batch mode puts it before the command's messages.
    std::string command_origin;
    // The directory that KELVORIN names (read from the environment at
    // construction; tests may set it).
    std::optional<std::string> search_directory;
    // Where font files are found: KELVORIN, the current directory and the
    // program's data directories (tests may clear the last).
    FontSearch font_search{search_directory};
    // Where KELVORIN.INI is looked for last: the user's configuration
    // directory (read from the environment at construction; tests may set it).
    std::optional<std::string> config_directory;

    // The console and the plot service; both must outlive the session.
    void attach_console(CommandConsole& console) { console_ = &console; }
    void attach_plot_service(PlotService& plot) { plot_service_ = &plot; }
    CommandConsole& console() { return *console_; }
    PlotService& plot_service() { return *plot_service_; }
    // The session's own plot driver: the platform attaches the picture
    // presenter and the picture files' sinks to it.
    plot::PlotDriver& plot_driver();

    bool command_file_running() const { return sources.depth() > 0; }

    // RESET, F4 and the built-in examples: the start-up values of the reset
    // fields; "Kelvorin has been reset" only when neither a command file nor
    // an example is running.
    void reset_settings();

    // Ends the command loop with the given exit status.
    void end_program(int status = 0);
    bool ending() const { return ending_; }
    // Forgets an earlier end request (a new run of the command loop).
    void resume() { ending_ = false; }
    int exit_status() const { return exit_status_; }

private:
    std::unique_ptr<CommandConsole> own_console_;
    std::unique_ptr<SessionPlots> own_plots_;
    CommandConsole* console_;
    PlotService* plot_service_;
    bool ending_ = false;
    int exit_status_ = 0;
};

}  // namespace kelvorin
