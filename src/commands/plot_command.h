// The plot request as the commands see it (F1, F2, PLOT, TAB's scaling):
// the plot driver draws, and around it this waits as PAUSE does while the
// picture is up (not for a plot printed once by F2), redraws the console and
// shows again the failures that the plot reported while the picture hid the
// message lines. A picture shown until a key can be explored (see
// plot_explorer.h); the commands that keep a view run after the console
// is back.
#pragma once

#include <string_view>

#include "commands/command_console.h"
#include "commands/session.h"
#include "core/messages.h"
#include "plot/plot_driver.h"

namespace kelvorin {

class PlotCommand : public PlotService {
public:
    // plot_messages: the messages the driver reports to, passing them on to
    // the session's message lines.
    PlotCommand(Session& session, plot::PlotDriver& driver, MessageLog& plot_messages)
        : session_(session), driver_(driver), plot_messages_(plot_messages) {}

    int run_plot(std::string_view argument, bool print_once) override;
    void scale_for_table(int tick_mode) override { driver_.scale_for_table(tick_mode); }

private:
    Session& session_;
    plot::PlotDriver& driver_;
    MessageLog& plot_messages_;
    // The hint that names the view's keys is shown once a session.
    bool hint_shown_ = false;
};

}  // namespace kelvorin
