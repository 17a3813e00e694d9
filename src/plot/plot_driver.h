// PlotDriver: one plot of F1, F2 and PLOT, from the point computation to
// the picture on the screen and back. The plot is prepared once (points
// and scaling, for the view of the plot view when it is explored) and then
// recorded for each output (PlotRecording): the sinks the program
// registered (picture files, the classic screen) and the presenter each
// take it for their own target, and when printing the classic picture is
// replayed to the page and sent. The classic layout is recorded only when
// an output needs it (the classic screen, the page, DB's trace), and only
// then are the screen fonts looked for. It owns only the once-only screen
// font registration; everything else it works with is handed to it in a
// PlotContext. Waiting while the picture is up, redrawing the console and
// showing messages again afterwards are the caller's part: prepare_plot,
// draw_plot, (wait), end_plot. Printer-side failures show their message,
// abandon that plot's printing and nothing else. With DB on a plot is a
// dry run that only writes the trace.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/font_search.h"
#include "core/messages.h"
#include "core/outside_world.h"
#include "curve/plot_settings.h"
#include "curve/point_buffer.h"
#include "plot/graphics_screen.h"
#include "plot/picture_output.h"
#include "plot/plot_frame.h"
#include "plot/plot_picture.h"
#include "plot/plot_recording.h"
#include "plot/plot_sink.h"
#include "printer/raster_canvas.h"
#include "printer/soft_font.h"

namespace kelvorin::plot {

struct PageGeometry {
    int width_dots = 0;
    int height_dots = 0;
    int resolution_code = 1;
};

// The printed page for a resolution and a print width in inches; nothing
// when the width leaves no page (under two dots, or not a number).
std::optional<PageGeometry> page_geometry(int printer_resolution, double print_width);

// True when the plot writes text (tick labels or a title), so it needs the
// screen fonts.
bool plot_needs_text(const PlotSettings& settings);

// What a plot is replayed to: the graphics screen (whose fonts also
// measure the classic layout's texts) and the printed page with its soft
// fonts.
struct PlotDevices {
    GraphicsScreen screen;
    RasterCanvas canvas;
    SoftFontSet soft_fonts;
};

// What a plot works with, owned by the caller and outliving the driver.
struct PlotContext {
    const PlotSettings& settings;
    PointBuffer& points;
    PlotFrame& frame;
    PlotDevices& devices;
    // Where the plot's messages go (computing notice, font, printer and
    // picture-file failures).
    Messages& messages;
    // The diagnostic trace (DB ON).
    TextOutput& output;
    // Where the screen font and the printer's soft fonts are found.
    const FontSearch& fonts;
};

class PlotDriver {
public:
    explicit PlotDriver(PlotContext context);

    // An output that takes every plot drawn from now on (a picture file,
    // the classic screen); it must outlive the driver.
    void add_sink(PlotSink& sink) { sinks_.push_back(&sink); }

    // The points (unless they come from a data file) and the scaling, for
    // the settings seen through the view. False when the points could not
    // be computed: nothing more happens and the computation's message is
    // shown.
    bool prepare_plot(const PlotView& view = {});
    // Everything from the font check to the picture on the screen; print_once
    // prints this plot even when PRINT is off (F2). True when the picture is
    // up and end_plot must follow; false when nothing was shown (a dry run,
    // or the screen font could not be found).
    bool draw_plot(bool print_once = false);
    // Takes the picture down and leaves graphics mode.
    void end_plot();

    // A new frame of the plot on show while it is explored, from the points
    // and scaling of the last prepare_plot, with the trace marker (when
    // given, in data units), shown by the presenter. It never prints and
    // writes no files or trace.
    void draw_view_frame(const std::optional<DataPoint>& marker);

    // TAB: the scaling of a plot for the point table, with its trace, in
    // the plot area of the last plot (an empty one before the first).
    void scale_for_table(int tick_mode);

    int register_plot_fonts();

    void set_presenter(PicturePresenter* presenter) { presenter_ = presenter; }
    PicturePresenter* presenter() const { return presenter_; }
    const PlotFrame& frame() const { return context_.frame; }
    const GraphicsScreen& screen() const { return context_.devices.screen; }
    // The classic picture of the last plot drawn (empty when none was
    // recorded: a dry run, or no output wanted the classic layout).
    const PlotPicture& picture() const;
    // The axes' ranges of the picture last shown (or recorded).
    ValueRange shown_x() const { return {recording_.mapping().x.low, recording_.mapping().x.high}; }
    ValueRange shown_y() const { return {recording_.mapping().y.low, recording_.mapping().y.high}; }
    const RasterCanvas& canvas() const { return context_.devices.canvas; }
    bool fonts_registered() const { return fonts_registered_; }
    int pictures_made() const { return picture_count_; }

private:
    PlotTrace trace() const;
    void open_graphics(bool printing);
    void close_graphics();
    // Whether an output of this plot needs the classic layout.
    bool classic_wanted(bool printing) const;
    // Replays the classic picture to the open page; false when the page was abandoned.
    bool print_on_page();
    void print_page();

    PlotContext context_;
    PlotRecording recording_;
    std::vector<PlotSink*> sinks_;
    bool fonts_registered_ = false;
    bool page_open_ = false;
    int picture_count_ = 0;
    PicturePresenter* presenter_ = nullptr;
    PlotPicture no_picture_;
};

}  // namespace kelvorin::plot
