// The wait of a plot shown until a key, where keys explore the plot (see
// plot/explore_view.h for the keys): each key that changes the view or the
// trace draws a new frame at once; keys that come faster than frames are
// drawn are taken together into one frame, never queued. The settings the
// view changed are put back when it ends; Enter then hands back the
// commands that keep the view, for the caller to run as if typed after the
// console is back (nothing is kept while a command file or an example
// runs). A keyboard that will never deliver a key ends the view at once.
#pragma once

#include <string>
#include <vector>

#include "commands/session.h"
#include "core/messages.h"
#include "plot/plot_driver.h"

namespace kelvorin {

struct ExploreOutcome {
    std::vector<std::string> kept_commands;
    // A frame could not be computed: its message went to the plot's messages.
    bool frame_failed = false;
};

// hint_shown: whether this session already showed the hint that names "?";
// set once it has been.
ExploreOutcome explore_plot(Session& session, plot::PlotDriver& driver, const MessageLog& plot_messages,
                            bool& hint_shown);

// Runs the kept commands as typed lines: each is added to the editor and
// dispatched.
void run_kept_commands(Session& session, const std::vector<std::string>& commands);

}  // namespace kelvorin
