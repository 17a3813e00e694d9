/*
 * Builds a session: it stores the outside interfaces, starts with a BatchConsole and its own
 * SessionPlots as console and plot service, and offers reset and end requests that only change
 * fields the command loop reads.
 */
#include "commands/session.h"

#include "commands/batch_io.h"
#include "commands/plot_command.h"
#include "core/file_search.h"
#include "core/program_location.h"
#include "plot/plot_driver.h"

namespace kelvorin {

// The session's own plot instances: the frame and drawing devices, the
// driver that draws on them and the command-side steps around it.
struct SessionPlots {
    // Members are built in declaration order, so kept_messages, frame and devices exist before the
    // driver holds them, and the driver exists before the command holds it.
    explicit SessionPlots(Session& session)
        : kept_messages(session.messages),
          driver({session.settings, session.points, frame, devices, kept_messages, session.output,
                  session.font_search}),
          command(session, driver, kept_messages) {}

    MessageLog kept_messages;
    plot::PlotFrame frame;
    plot::PlotDevices devices;
    plot::PlotDriver driver;
    PlotCommand command;
};

// SessionPlots takes *this; settings, points, output and font_search are declared before
// own_plots_, so they are already built when it reads them.
Session::Session(Messages& messages_in, Keyboard& keyboard_in, Clock& clock_in, TextOutput& output_in)
    : messages(messages_in),
      keyboard(keyboard_in),
      clock(clock_in),
      output(output_in),
      compiler(messages_in),
      search_directory(kelvorin_directory_from_environment()),
      config_directory(user_config_directory()),
      own_console_(std::make_unique<BatchConsole>(nullptr)),
      own_plots_(std::make_unique<SessionPlots>(*this)),
      console_(own_console_.get()),
      plot_service_(&own_plots_->command) {}

// Defined here, where SessionPlots is complete, so unique_ptr can destroy it.
Session::~Session() = default;

plot::PlotDriver& Session::plot_driver() { return own_plots_->driver; }

void Session::reset_settings() {
    reset_plot_fields(settings);
    // The independent variable is cleared along with the plot fields.
    compiler.set_independent_variable(expr::kNoVariable);
    if (!command_file_running() && !console_->example_running()) messages.show_message(msg::kSettingsReset);
}

void Session::end_program(int status) {
    // Only records the request; the loop stops when it sees ending().
    ending_ = true;
    exit_status_ = status;
}

}  // namespace kelvorin
