#include "commands/plot_command.h"

#include <string>

#include "commands/waits.h"

namespace kelvorin {

int PlotCommand::run_plot(std::string_view argument, bool print_once) {
    if (!driver_.prepare_plot()) return 0;
    plot_messages_.forget();
    if (driver_.draw_plot(print_once)) {
        if (!print_once) {
            std::string duration(argument);
            pause_wait(session_, duration.data());
        }
        driver_.end_plot();
    }
    session_.console().redraw_console();
    // Failures reported while the picture was up (fonts, printer, picture
    // file) stay on the message lines that the redrawn console cleared.
    if (!session_.messages.message_shown()) plot_messages_.replay();
    return 1;
}

}  // namespace kelvorin
