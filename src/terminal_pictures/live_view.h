// LiveView: the current plot beside the console, kept up to date.
//
// When the terminal has room right of the 80 x 25 console (kLiveMinColumns
// or more) or below it (kLiveMinRows or more), the larger of those areas
// shows the plot that PLOT would draw now, sized to the area, through the
// picture presenter (an image where the terminal shows them, else text
// cells). refresh() is called whenever the program is about to wait for the
// user (before a command line is read, before the keyboard blocks): it
// draws the area again only when the plot's signature, the area or the
// console's full repaints changed since the last time, so commands that
// change nothing cost a comparison. A plot that cannot be drawn shows its
// message in the area; the message lines are never touched. Everything is
// written after the console has been painted, between a cursor save and
// restore, so the console's cursor and colours stay as curses left them. On
// a terminal with no such room nothing at all is written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "terminal_pictures/terminal_presenter.h"
#include "plot/live_plot.h"

namespace kelvorin::terminal_pictures {

inline constexpr int kLiveMinColumns = 40;
inline constexpr int kLiveMinRows = 12;

// The area for the live plot on a terminal of columns x rows, or nothing
// when there is no room. cell_aspect: a cell's width over its height.
std::optional<CellArea> choose_live_area(int columns, int rows, double cell_aspect);

// What the live view needs of the terminal.
struct LiveTerminal {
    std::function<void(int& columns, int& rows)> cell_size;
    // False while something covers the console (a picture, a text view).
    std::function<bool()> console_shown;
    // Counts the console's full repaints (each clears the whole screen).
    std::function<unsigned long()> repaint_count;
    // Paints what changed on the console.
    std::function<void()> present;
    std::function<void(const std::string& bytes)> write;
};

class LiveView {
public:
    // settings and points are the session's and must outlive the view.
    LiveView(LiveTerminal terminal, TerminalPresenter& presenter, const PlotSettings& settings,
             const PointBuffer& points, plot::LivePlot::FontFinder find_font);

    void refresh();

    // What the last refresh that drew wrote (for tests and the benchmark).
    const std::string& last_written() const { return written_; }
    // How many times the area was drawn.
    int draws() const { return draws_; }

private:
    // terminal_rows: the terminal's height in cells, as refresh() found it.
    std::string compose(const CellArea& area, int terminal_rows);

    LiveTerminal terminal_;
    TerminalPresenter& presenter_;
    const PlotSettings& settings_;
    const PointBuffer& points_;
    plot::LivePlot plot_;
    bool plot_drawn_ = false;
    std::optional<plot::LiveSignature> signature_;
    std::optional<CellArea> area_;
    unsigned long repaints_ = 0;
    std::string written_;
    int draws_ = 0;
};

}  // namespace kelvorin::terminal_pictures
