#include "commands/plot_command.h"

#include <string>

#include "commands/plot_explorer.h"
#include "commands/waits.h"

namespace kelvorin {

int PlotCommand::run_plot(std::string_view argument, bool print_once) {
    if (!driver_.prepare_plot()) return 0;
    plot_messages_.forget();
    ExploreOutcome explored;
    if (driver_.draw_plot(print_once)) {
        if (!print_once) {
            std::string duration(argument);
            const std::optional<long> seconds = pause_seconds(session_, duration.data());
            // A plot shown until a key can be explored; a timed one waits as PAUSE does.
            if (!seconds) {
                explored = explore_plot(session_, driver_, plot_messages_, hint_shown_);
            } else if (*seconds >= 0) {
                wait_seconds_or_key(session_, *seconds);
            }
        }
        driver_.end_plot();
    }
    // A frame of the view that failed left its message for the view only.
    if (explored.frame_failed) plot_messages_.forget();
    session_.console().redraw_console();
    // Failures reported while the picture was up (fonts, printer, picture
    // file) stay on the message lines that the redrawn console cleared.
    if (!session_.messages.message_shown()) plot_messages_.replay();
    run_kept_commands(session_, explored.kept_commands);
    return 1;
}

}  // namespace kelvorin
