// PlotDriver: one plot of F1, F2 and PLOT, from the point computation to
// the picture on the screen and back. It records grid, axes, title and
// curves in that order as a PlotPicture, replays it to the graphics screen
// (when anything shows or writes it) and, when printing, to the page, sends
// the page and hands the picture to the presenter and the picture writer. It owns only the
// once-only screen font registration; everything else it works with is
// handed to it in a PlotContext. Waiting while the picture is up, redrawing
// the console and showing messages again afterwards are the caller's part:
// prepare_plot, draw_plot, (wait), end_plot. Printer-side failures show
// their message, abandon that plot's printing and nothing else. With DB on
// a plot is a dry run that only writes the trace.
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
#include "plot/plot_picture.h"
#include "plot/plot_frame.h"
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

// What a plot is recorded in and replayed to: the picture, the graphics
// screen (whose fonts also measure the texts while recording) and the
// printed page with its soft fonts.
struct PlotDevices {
    GraphicsScreen screen;
    RasterCanvas canvas;
    PlotPicture picture;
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
    // --png, --svg, --pdf, --text PATTERN: every plot's picture is also
    // written there ("%d" is the plot's number from 1; "-" is standard
    // output, for one plot, but for text any number of plots one after
    // another). Empty when not asked for.
    const std::string& png_pattern;
    const std::string& svg_pattern;
    const std::string& pdf_pattern;
    const std::string& text_pattern;
};

class PlotDriver {
public:
    explicit PlotDriver(PlotContext context);

    // The plot area, the points (unless they come from a data file) and the
    // scaling. False when the points could not be computed: nothing more
    // happens and the computation's message is shown.
    bool prepare_plot();
    // Everything from the font check to the picture on the screen; print_once
    // prints this plot even when PRINT is off (F2). True when the picture is
    // up and end_plot must follow; false when nothing was shown (a dry run,
    // or the screen font could not be found).
    bool draw_plot(bool print_once = false);
    // Takes the picture down and leaves graphics mode.
    void end_plot();

    // A new frame of the plot on show while it is explored, from the points
    // and scaling of the last prepare_plot: the plot and the trace marker
    // (when given, in data units) on the screen and in the picture, shown
    // by the presenter. It never prints and writes no files or trace.
    void draw_view_frame(const std::optional<std::pair<double, double>>& marker);

    // TAB: the scaling of a plot for the point table, with its trace, in
    // the plot area of the last plot (an empty one before the first).
    void scale_for_table(int tick_mode);

    int register_plot_fonts();

    void set_presenter(PicturePresenter* presenter) { presenter_ = presenter; }
    PicturePresenter* presenter() const { return presenter_; }
    void set_picture_writer(PictureWriter* writer) { writer_ = writer; }
    const PlotFrame& frame() const { return context_.frame; }
    const GraphicsScreen& screen() const { return context_.devices.screen; }
    // The drawing calls of the last plot drawn (empty after a dry run or a
    // plot that could not be drawn), for drawing it again at any size.
    const PlotPicture& picture() const { return context_.devices.picture; }
    const RasterCanvas& canvas() const { return context_.devices.canvas; }
    bool fonts_registered() const { return fonts_registered_; }
    int pictures_made() const { return picture_count_; }

private:
    PlotTrace trace() const;
    void open_graphics(bool printing);
    void close_graphics();
    // Writes the picture files and hands the picture to the presenter.
    void present_picture();
    void write_picture_files();
    // Whether the 640 x 480 screen is shown or written.
    bool screen_wanted() const;
    // Records grid, axes and labels (writing the trace), then, unless DB
    // makes this a dry run, the title and the curves into the picture.
    // False for a dry run, whose picture is left empty.
    bool record_picture(const PlotTrace& trace);
    // Replays the picture to the open page; false when the page was abandoned.
    bool print_on_page();
    void print_page();

    PlotContext context_;
    // The frame as the last prepare_plot scaled it, before recording placed
    // its axes.
    PlotFrame scaled_frame_;
    bool fonts_registered_ = false;
    bool page_open_ = false;
    int picture_count_ = 0;
    PicturePresenter* presenter_ = nullptr;
    PictureWriter* writer_ = nullptr;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace kelvorin::plot
