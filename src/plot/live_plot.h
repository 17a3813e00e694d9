// LivePlot: the current plot drawn again for the area beside the console,
// with no effect on anything else. It has its own frame, point buffer,
// recorded picture and the graphics screen it replays that to; its messages
// are kept for the area instead of going to the message lines; it never
// prints, writes no files, writes no trace and never waits.
//
// plot_signature gives, as bytes, everything a plot depends on (the
// functions, parameters, domain, point count, plot switches, colours,
// widths, title and, for data, the points): while it is unchanged the plot
// would be drawn the same, so the area need not be drawn again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "plot/graphics_screen.h"
#include "plot/plot_frame.h"
#include "plot/plot_picture.h"

namespace kelvorin::plot {

std::string plot_signature(const PlotSettings& settings, const PointBuffer& points);

class LivePlot {
public:
    // Finds a font file by name (the plot driver's font search), for the
    // screen font.
    using FontFinder = std::function<std::optional<std::string>(const std::string& name)>;
    explicit LivePlot(FontFinder find_font) : find_font_(std::move(find_font)) {}

    // Draws the plot of settings and points (the points are read only for
    // data). True with the drawing in picture() and screen(); false with the
    // lines that say why in message() (the point computation's own message,
    // or the font file's). False with no message with DB on, when a plot
    // draws nothing, and before any function or data is given.
    bool draw(const PlotSettings& settings, const PointBuffer& points);

    const PlotPicture& picture() const { return picture_; }
    const GraphicsScreen& screen() const { return screen_; }
    const std::vector<std::string>& message() const { return message_; }

private:
    bool register_fonts();

    FontFinder find_font_;
    bool fonts_registered_ = false;
    PlotFrame frame_;
    PointBuffer points_;
    GraphicsScreen screen_;
    PlotPicture picture_;
    std::vector<std::string> message_;
};

}  // namespace kelvorin::plot
