// LivePlot: the current plot drawn again for the area beside the console,
// with no effect on anything else. It keeps its own frame, point buffer
// and classic screen and records through the same PlotRecording as the
// plot driver; its messages are kept for the area instead of going to the
// message lines; it never prints, writes no files, writes no trace and
// never waits.
//
// A LiveSignature holds what a plot depends on, taken from the settings
// record as a whole (its values, the functions' definitions, the data's
// points): while it compares equal the plot would be drawn the same, so
// the area need not be drawn again.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "plot/graphics_screen.h"
#include "plot/plot_frame.h"
#include "plot/plot_recording.h"

namespace kelvorin::plot {

struct LiveSignature {
    PlotValues values;
    std::array<bool, kFunctionSlots> defined{};
    std::array<std::string, kFunctionSlots> primary, secondary;
    std::vector<double> data;
    friend bool operator==(const LiveSignature&, const LiveSignature&) = default;
};

LiveSignature live_signature(const PlotSettings& settings, const PointBuffer& points);

class LivePlot {
public:
    // Finds a font file by name (the plot driver's font search), for the
    // screen font of the classic layout.
    using FontFinder = std::function<std::optional<std::string>(const std::string& name)>;
    explicit LivePlot(FontFinder find_font);

    // Prepares the plot of settings and points (the points are read only
    // for data), and records its classic layout too when classic is set.
    // True with the plot ready to record (recorder()); false with the lines
    // that say why in message() (the point computation's own message, or
    // the font file's). False with no message with DB on, when a plot draws
    // nothing, and before any function or data is given.
    bool draw(const PlotSettings& settings, const PointBuffer& points, bool classic = false);

    PlotRecorder& recorder() { return *recording_; }
    const std::vector<std::string>& message() const { return message_; }

private:
    bool register_fonts();

    FontFinder find_font_;
    bool fonts_registered_ = false;
    PlotFrame frame_;
    OwnedPointBuffer points_ = make_point_buffer();
    GraphicsScreen screen_;
    std::optional<PlotRecording> recording_;
    std::vector<std::string> message_;
};

}  // namespace kelvorin::plot
