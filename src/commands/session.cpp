#include "commands/session.h"

#include "commands/file_search.h"
#include "plot/plot_driver.h"

namespace kelvorin {

namespace {

// Stands in until a console is attached: no input, no screen.
class SilentConsole : public CommandConsole {
public:
    void show_title_screen() override {}
    void open_console() override {}
    int read_command_line(std::string& line) override {
        line.clear();
        return kKeyClosed;
    }
    void append_line(std::string_view) override {}
    void clear_editor() override {}
    void redraw_console() override {}
    void show_help() override {}
    void start_example() override {}
    bool example_running() const override { return false; }
    void beep() override {}
};

}  // namespace

Session::Session(Messages& messages_in, Keyboard& keyboard_in, Clock& clock_in, TextOutput& output_in)
    : messages(messages_in),
      keyboard(keyboard_in),
      clock(clock_in),
      output(output_in),
      compiler(messages_in),
      search_directory(kelvorin_directory_from_environment()),
      own_console_(std::make_unique<SilentConsole>()),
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
