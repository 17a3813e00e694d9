// PlotDriver: the plot request of F1, F2 and PLOT, from the point
// computation to the console coming back. It owns the plot's single
// instances (PlotFrame, GraphicsScreen, RasterCanvas, the printer's soft
// fonts) and the once-only screen font registration, draws grid, axes,
// title and curves in that order on the screen and, when printing, on the
// page, records the drawing calls as a PlotPicture, sends the page, hands
// the picture to the presenter and the picture writer, and waits as PAUSE does. Printer-side failures show their message,
// abandon that plot's printing and nothing else. With DB on it is a dry run
// that only writes the trace.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_console.h"
#include "commands/session.h"
#include "core/outside_world.h"
#include "plot/graphics_screen.h"
#include "plot/picture_output.h"
#include "plot/plot_picture.h"
#include "plot/plot_frame.h"
#include "printer/raster_canvas.h"
#include "printer/soft_font.h"

namespace kelvorin::plot {

inline constexpr char kScreenFontFile[] = "KELVORIN.FON";
// The path buffer that the KELVORIN value, "/" and the file name must fit.
inline constexpr std::size_t kFontPathBuffer = 108;

struct PageGeometry {
    int width_dots = 0;
    int height_dots = 0;
    int resolution_code = 1;
};

// The printed page for a resolution and a print width in inches; nothing
// when the width is under one inch (or not a number).
std::optional<PageGeometry> page_geometry(int printer_resolution, double print_width);

// The font file path that the KELVORIN value names, or nothing when the
// value does not fit the path buffer.
std::optional<std::string> font_path_from_environment(const std::string& value);

class PlotDriver : public PlotService {
public:
    explicit PlotDriver(Session& session);

    int run_plot(std::string_view argument) override;
    void draw_plot(std::string_view argument);
    void open_graphics();
    void close_graphics();
    int register_plot_fonts();

    // TAB: the scaling of a plot for the point table, with its trace.
    void scale_for_table(int tick_mode) override;

    void set_presenter(PicturePresenter* presenter) { presenter_ = presenter; }
    void set_picture_writer(PictureWriter* writer) { writer_ = writer; }
    // Directories tried for KELVORIN.FON after the KELVORIN value and the
    // current directory (the installed data directory, the source tree).
    void set_font_fallback_directories(std::vector<std::string> directories) {
        font_fallbacks_ = std::move(directories);
    }

    // A font file by the screen font's search: the KELVORIN directory, the
    // current directory, then the fallback directories; nothing when none
    // has it.
    std::optional<std::string> find_font_file(const std::string& name) const;

    const PlotFrame& frame() const { return frame_; }
    const GraphicsScreen& screen() const { return screen_; }
    // The drawing calls of the last plot drawn (empty after a dry run or a
    // plot that could not be drawn), for drawing it again at any size.
    const PlotPicture& picture() const { return picture_; }
    const RasterCanvas& canvas() const { return canvas_; }
    bool fonts_registered() const { return fonts_registered_; }
    int pictures_made() const { return picture_count_; }

private:
    PlotTrace trace() const;
    // Writes the picture files and hands the picture to the presenter.
    void present_picture();
    void write_picture_files();
    void print_page();

    Session& session_;
    // The message lines as the plot's own steps report to them.
    KeptMessages plot_messages_;
    PlotFrame frame_;
    GraphicsScreen screen_;
    PlotPicture picture_;
    RasterCanvas canvas_;
    SoftFontSet soft_fonts_;
    bool fonts_registered_ = false;
    bool page_open_ = false;
    int picture_count_ = 0;
    PicturePresenter* presenter_ = nullptr;
    PictureWriter* writer_ = nullptr;
    std::vector<std::string> font_fallbacks_;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace kelvorin::plot
