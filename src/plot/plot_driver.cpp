#include "plot/plot_driver.h"

#include <algorithm>
#include <cmath>

#include "core/file_search.h"
#include "curve/point_generation.h"
#include "plot/page_device.h"
#include "plot/plot_axes.h"
#include "plot/plot_curves.h"
#include "plot/trace_marker.h"
#include "printer/pcl_output.h"

namespace kelvorin::plot {

namespace {

constexpr double kPageAspect = 0.7142857142857143;  // 100 / 140

}  // namespace

std::size_t expected_steps(const PlotSettings& s) {
    // A step a point of each curve, and a few hundred for the grid, axes,
    // ticks and texts.
    const std::size_t points = static_cast<std::size_t>(std::max(s.numpoints, s.data_count));
    return points * static_cast<std::size_t>(kFunctionSlots) + 512;
}

bool plot_needs_text(const PlotSettings& s) { return s.label_on || s.grid_on || !s.title.empty(); }

std::optional<PageGeometry> page_geometry(int printer_resolution, double print_width) {
    PageGeometry page;
    const int dpi = printer_resolution == 1 ? 150 : 300;
    const int largest = printer_resolution == 1 ? 1185 : 1350;
    page.resolution_code = printer_resolution == 1 ? 1 : 2;
    const double dots = std::trunc(print_width * dpi);
    // Only a width that leaves no page (under one dot either way, or not a
    // number) is refused; any narrower page prints.
    if (!(dots >= 2.0)) return std::nullopt;
    page.width_dots = dots > largest ? largest : static_cast<int>(dots);
    page.height_dots = static_cast<int>(std::trunc(page.width_dots * kPageAspect));
    return page;
}

PlotDriver::PlotDriver(PlotContext context) : context_(context) {}

PlotTrace PlotDriver::trace() const {
    return context_.settings.debug_on ? PlotTrace(&context_.output) : PlotTrace();
}

bool PlotDriver::prepare_plot() {
    const PlotSettings& settings = context_.settings;
    init_plot_area(context_.frame, settings);
    if (settings.plot_kind != kKindData && !compute_points(settings, context_.points, context_.messages)) {
        return false;
    }
    const DataRanges ranges = fixed_ranges(settings, find_data_ranges(settings, context_.points), trace());
    compute_scaling(context_.frame, settings, ranges, settings.label_on || settings.grid_on, trace());
    if (!scaling_is_finite(context_.frame, ranges)) {
        context_.messages.show_message(msg::kValuesTooLargeToPlot);
        return false;
    }
    scaled_frame_ = context_.frame;
    return true;
}

void PlotDriver::scale_for_table(int tick_mode) {
    // Only a plot lays out the plot area: the table's scaling (and its
    // trace) works in the area of the last plot, as the plot left it.
    compute_scaling(context_.frame, context_.settings, context_.points, tick_mode != 0, trace());
}

int PlotDriver::register_plot_fonts() {
    if (context_.settings.debug_on) return 1;
    GraphicsScreen& screen = context_.devices.screen;
    // A file that is found but does not register passes the search on.
    const auto registers = [&screen](const std::string& path) { return screen.register_fonts(path) > 0; };
    if (context_.fonts.find(kScreenFontFile, FontKind::screen, registers)) fonts_registered_ = true;
    if (!fonts_registered_) {
        context_.messages.show_message(msg::kUnableToOpenFontFile(kScreenFontFile));
        context_.messages.show_message2(msg::kPlaceFontFile);
        context_.messages.show_message3(msg::kExportKelvorinDirectory);
        return 0;
    }
    screen.set_color(2);
    return 1;
}

void PlotDriver::open_graphics(bool printing) {
    page_open_ = false;
    const PlotSettings& settings = context_.settings;
    if (settings.debug_on) return;
    GraphicsScreen& screen = context_.devices.screen;
    RasterCanvas& canvas = context_.devices.canvas;
    if (screen.set_graphics_mode()) screen.set_window(0, 0, kWindowWidth, kWindowHeight);
    if (!printing) return;
    const std::optional<PageGeometry> page = page_geometry(settings.printer_resolution, settings.print_width);
    if (!page) {
        context_.messages.show_message(msg::kPrintWidthTooSmall(settings.print_width));
        return;
    }
    if (!canvas.begin_page(page->width_dots, page->height_dots, page->resolution_code)) {
        context_.messages.show_message(canvas.failure().value_or(msg::kUnableToStartPrinterPage));
        return;
    }
    canvas.set_window(0, kWindowWidth, 0, kWindowHeight);
    page_open_ = true;
}

void PlotDriver::close_graphics() {
    if (context_.settings.debug_on) return;
    context_.devices.screen.set_text_mode();
}

void PlotDriver::print_page() {
    const RasterCanvas& canvas = context_.devices.canvas;
    if (canvas.failed()) {
        context_.messages.show_message(*canvas.failure());
        return;
    }
    send_page(canvas, context_.settings.printer_device, context_.messages);
}

void PlotDriver::present_picture() {
    ++picture_count_;
    write_picture_files();
    if (presenter_ == nullptr) return;
    const bool screen_shown = presenter_->needs_screen_picture();
    if (screen_shown) context_.devices.screen.to_rgb(rgb_);
    presenter_->show_plot(context_.devices.picture, GraphicsScreen::kWidth, GraphicsScreen::kHeight,
                          screen_shown ? rgb_.data() : nullptr);
}

void PlotDriver::write_picture_files() {
    const std::pair<PictureFormat, const std::string*> requests[] = {
        {PictureFormat::png, &context_.png_pattern},
        {PictureFormat::svg, &context_.svg_pattern},
        {PictureFormat::pdf, &context_.pdf_pattern},
        {PictureFormat::text, &context_.text_pattern},
    };
    for (const auto& [format, pattern] : requests) {
        if (pattern->empty()) continue;
        if (*pattern == kStandardOutputPattern && picture_count_ > 1 && format != PictureFormat::text) {
            // The first plot went to standard output; a second one after it
            // would make the stream unreadable.
            context_.messages.show_message(msg::kOnlyFirstPlotToStandardOutput);
            continue;
        }
        const std::string path = picture_file_name(*pattern, picture_count_);
        // Without a writer attached the file cannot be made; that is said, not passed over.
        const bool written = writer_ != nullptr &&
                             writer_->write_plot(format, path, context_.devices.picture, context_.devices.screen);
        if (!written) context_.messages.show_message(msg::kUnableToWriteFile(path.c_str()));
    }
}

bool PlotDriver::draw_plot(bool print_once) {
    const PlotSettings& settings = context_.settings;
    PlotDevices& devices = context_.devices;
    devices.picture.clear();
    if (!fonts_registered_ && plot_needs_text(settings)) {
        if (!register_plot_fonts()) return false;
    }
    const bool printing = print_once || settings.print_mode != 0;
    open_graphics(printing);
    // The plot is recorded once, then replayed to each device that is wanted.
    if (!record_picture(trace())) return false;
    if (screen_wanted()) devices.picture.replay(devices.screen);
    const bool page_drawn = page_open_ && print_on_page();
    // The picture is on the screen while the page is sent, as it was on the PC.
    present_picture();
    if (page_drawn) print_page();
    return true;
}

bool PlotDriver::record_picture(const PlotTrace& trace) {
    const PlotSettings& settings = context_.settings;
    PlotPicture& picture = context_.devices.picture;
    picture.reserve(expected_steps(settings));
    AxesContext axes{picture, context_.devices.screen, context_.frame, settings, trace};
    if (settings.axes_on || settings.label_on || settings.grid_on) draw_axes(axes);
    if (settings.debug_on) {
        // A dry run: only the trace was wanted.
        picture.clear();
        return false;
    }
    draw_title(axes);
    draw_curves(picture, settings, context_.frame, context_.points);
    return true;
}

bool PlotDriver::screen_wanted() const {
    // For smooth picture files alone the 640 x 480 screen need not be drawn.
    const bool pictures_asked = !context_.png_pattern.empty() || !context_.svg_pattern.empty() ||
                                !context_.pdf_pattern.empty() || !context_.text_pattern.empty();
    const bool files_need_screen = writer_ == nullptr || !pictures_asked || writer_->needs_screen();
    // Nor for a presenter that draws the plot afresh (smooth pictures, text
    // cells), which would otherwise be drawn again, unseen, at every key of
    // the plot view.
    if (presenter_ != nullptr) return presenter_->needs_screen_picture() || (pictures_asked && files_need_screen);
    return files_need_screen;
}

bool PlotDriver::print_on_page() {
    Messages& messages = context_.messages;
    const FontSearch& fonts = context_.fonts;
    FontFileOpener opener = [&messages, &fonts](const std::string& name) -> std::FILE* {
        if (FileHandle file = fonts.open(name, FontKind::printer)) return file.release();
        // Not found anywhere: the usual search says so with its hints.
        return open_in_search_path(name, "rb", true, fonts.kelvorin(), messages).release();
    };
    PageDevice page(context_.devices.canvas, context_.devices.soft_fonts, std::move(opener), messages);
    context_.devices.picture.replay(page);
    return !page.abandoned();
}

void PlotDriver::draw_view_frame(const std::optional<std::pair<double, double>>& marker) {
    PlotDevices& devices = context_.devices;
    devices.picture.clear();
    open_graphics(false);
    // Recording places the axes, which moves the frame's window: a frame
    // drawn again from the same scaling (a key that only moves the trace)
    // starts from the frame as scaled, or each one would move the plot on.
    context_.frame = scaled_frame_;
    if (!record_picture(PlotTrace())) return;
    if (marker) draw_trace_marker(devices.picture, context_.frame, marker->first, marker->second);
    if (presenter_ == nullptr) return;
    // The 640 x 480 screen is drawn only for a presenter that shows it.
    const bool screen_shown = presenter_->needs_screen_picture();
    if (screen_shown) {
        devices.picture.replay(devices.screen);
        devices.screen.to_rgb(rgb_);
    }
    presenter_->show_plot(devices.picture, GraphicsScreen::kWidth, GraphicsScreen::kHeight,
                          screen_shown ? rgb_.data() : nullptr);
}

void PlotDriver::end_plot() {
    if (presenter_ != nullptr) presenter_->end_picture();
    close_graphics();
}

}  // namespace kelvorin::plot
