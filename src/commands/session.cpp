#include "commands/session.h"

#include "commands/batch_io.h"
#include "commands/file_search.h"
#include "plot/plot_driver.h"

namespace kelvorin {

namespace {


}  // namespace

Session::Session(Messages& messages_in, Keyboard& keyboard_in, Clock& clock_in, TextOutput& output_in)
    : messages(messages_in),
      keyboard(keyboard_in),
      clock(clock_in),
      output(output_in),
      compiler(messages_in),
      search_directory(kelvorin_directory_from_environment()),
      own_console_(std::make_unique<BatchConsole>(nullptr)),
      own_plot_service_(std::make_unique<plot::PlotDriver>(*this)),
      console_(own_console_.get()),
      plot_service_(own_plot_service_.get()) {}

Session::~Session() = default;

plot::PlotDriver& Session::plot_driver() { return static_cast<plot::PlotDriver&>(*own_plot_service_); }

void Session::reset_settings() {
    reset_plot_fields(settings);
    compiler.set_independent_variable(expr::kNoVariable);
    if (!command_file_running() && !console_->example_running()) messages.show_message("Kelvorin has been reset");
}

void Session::end_program(int status) {
    ending_ = true;
    exit_status_ = status;
}

}  // namespace kelvorin
