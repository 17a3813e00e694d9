#include "commands/plot_explorer.h"

#include "commands/command_loop.h"
#include "commands/dispatcher.h"
#include "plot/explore_view.h"

namespace kelvorin {

namespace {

// One key's or one merged run of keys' new frame: the points again when
// needed, the status line, then the picture with the trace marker.
void draw_next_frame(plot::PlotDriver& driver, plot::ExploreView& view, const plot::ExploreAction& action,
                     const MessageLog& plot_messages, ExploreOutcome& outcome) {
    PicturePresenter* presenter = driver.presenter();
    // A new status line alone needs no new picture.
    if (!action.recompute && !action.redraw) {
        if (presenter != nullptr) presenter->show_status(view.status());
        return;
    }
    std::string failure;
    if (action.recompute) {
        if (!driver.prepare_plot(view.view())) {
            // The last view that worked comes back with its points, so that
            // the picture, the trace and the next keys go on from them.
            outcome.frame_failed = true;
            failure = plot_messages.line(1);
            view.frame_failed();
            if (!driver.prepare_plot(view.view())) {
                if (presenter != nullptr) presenter->show_status(failure);
                return;
            }
        }
        view.frame_drawn();
    }
    if (presenter != nullptr) presenter->show_status(failure.empty() ? view.status() : failure);
    std::optional<plot::DataPoint> marker;
    if (const auto at = view.marker()) marker = plot::DataPoint{at->x, at->y};
    driver.draw_view_frame(marker);
}

// The next key, ringing the bell past keys that mean nothing.
int read_key(Session& session) {
    for (;;) {
        const int code = session.keyboard.read_raw_key();
        if (code != kKeyUnknown) return code;
        session.console().beep();
    }
}

}  // namespace

ExploreOutcome explore_plot(Session& session, plot::PlotDriver& driver, const MessageLog& plot_messages,
                            bool& hint_shown) {
    ExploreOutcome outcome;
    plot::ExploreView view(session.settings, driver.shown_x(), driver.shown_y(), session.points);
    PicturePresenter* presenter = driver.presenter();
    if (presenter != nullptr && !hint_shown && presenter->larger_than_console()) {
        presenter->show_status(msg::kExploreHint.format());
        hint_shown = true;
    }
    plot::ExploreLeave leave = plot::ExploreLeave::stay;
    while (leave == plot::ExploreLeave::stay) {
        const int code = read_key(session);
        if (code == kKeyClosed) break;
        plot::ExploreAction action = view.key(code);
        while (action.leave == plot::ExploreLeave::stay && session.keyboard.key_waiting()) {
            const int more = session.keyboard.read_raw_key();
            if (more == kKeyClosed) {
                action.leave = plot::ExploreLeave::drop;
            } else if (more != kKeyUnknown) {
                action.add(view.key(more));
            }
        }
        leave = action.leave;
        if (leave == plot::ExploreLeave::stay && (action.recompute || action.redraw || action.status))
            draw_next_frame(driver, view, action, plot_messages, outcome);
    }
    const bool keep = leave == plot::ExploreLeave::keep && !session.command_file_running() &&
                      !session.console().example_running();
    if (keep) outcome.kept_commands = view.kept_commands();
    return outcome;
}

void run_kept_commands(Session& session, const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
        session.console().append_line(command);
        std::string line = command;
        const SplitLine split = split_command_line(line.data());
        dispatch_command(session, line.c_str(), split.keyword.c_str(), split.argument);
    }
}

}  // namespace kelvorin
