/*
 * Runs one plot through its stages and decides which outputs need the classic layout. prepare_plot
 * computes the points and the scaling in the recording. draw_plot then registers the screen fonts
 * once when needed, opens the screen and, when printing, a raster page sized by page_geometry. It
 * records the classic picture, hands the recording to every sink and the presenter, and finally
 * sends the page. draw_view_frame reuses the last preparation with a marker, and end_plot closes
 * the presenter and the screen.
 */
#include "plot/plot_driver.h"

#include <algorithm>
#include <cmath>

#include "core/file_search.h"
#include "curve/point_generation.h"
#include "plot/page_device.h"
#include "printer/pcl_output.h"

namespace kelvorin::plot {

namespace {

constexpr double kPageAspect = 0.7142857142857143;  // 100 / 140

}  // namespace

bool plot_needs_text(const PlotSettings& s) { return s.label_on || s.grid_on || !s.title.empty(); }

std::optional<PageGeometry> page_geometry(int printer_resolution, double print_width) {
    PageGeometry page;
    // Resolution 1 is 150 dpi with a widest page of 1185 dots; any other value means 300 dpi, 1350
    // dots and code 2.
    const int dpi = printer_resolution == 1 ? 150 : 300;
    const int largest = printer_resolution == 1 ? 1185 : 1350;
    page.resolution_code = printer_resolution == 1 ? 1 : 2;
    // Example: 5 inches at 150 dpi give 750 dots and a height of trunc(750 × 0.714…) = 535; 10
    // inches give 1500, capped to 1185, height 846.
    const double dots = std::trunc(print_width * dpi);
    // Only a width that leaves no page (under one dot either way, or not a
    // number) is refused; any narrower page prints.
    if (!(dots >= 2.0)) return std::nullopt;
    page.width_dots = dots > largest ? largest : static_cast<int>(dots);
    page.height_dots = static_cast<int>(std::trunc(page.width_dots * kPageAspect));
    return page;
}

PlotDriver::PlotDriver(PlotContext context)
    : context_(context), recording_(context.settings, context.points, context.frame, context.devices.screen) {}

PlotTrace PlotDriver::trace() const {
    // Without debug on, the trace is built with no output attached.
    return context_.settings.debug_on ? PlotTrace(&context_.output) : PlotTrace();
}

const PlotPicture& PlotDriver::picture() const {
    // When no classic picture was recorded, the member empty picture is returned so the caller
    // always gets a live reference.
    const PlotPicture* classic = const_cast<PlotRecording&>(recording_).classic_picture();
    return classic != nullptr ? *classic : no_picture_;
}

bool PlotDriver::prepare_plot(const PlotView& view) {
    return recording_.prepare(view, context_.messages, trace());
}

void PlotDriver::scale_for_table(int tick_mode) {
    // Only a plot lays out the plot area: the table's scaling (and its
    // trace) works in the area of the last plot, as the plot left it.
    compute_scaling(context_.frame, context_.settings, context_.points, tick_mode != 0, trace());
}

int PlotDriver::register_plot_fonts() {
    // A debug run reports success without touching the screen, so a dry run never fails for want
    // of fonts.
    if (context_.settings.debug_on) return 1;
    GraphicsScreen& screen = context_.devices.screen;
    // A file that is found but does not register passes the search on.
    const auto registers = [&screen](const std::string& path) { return screen.register_fonts(path) > 0; };
    // fonts_registered_ stays true once set, so draw_plot asks for fonts only on the first plot
    // that needs them.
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
    // A failed page start shows the canvas's own failure when it has one; page_open_ stays false,
    // so the picture is still shown but nothing is printed.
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
    // A canvas that failed while drawing shows its message and nothing is sent.
    if (canvas.failed()) {
        context_.messages.show_message(*canvas.failure());
        return;
    }
    send_page(canvas, context_.settings.printer_device, context_.messages);
}

bool PlotDriver::classic_wanted(bool printing) const {
    if (printing || context_.settings.debug_on) return true;
    if (presenter_ != nullptr && presenter_->wants_classic()) return true;
    // Otherwise any registered sink that asks for the classic layout makes it wanted.
    return std::any_of(sinks_.begin(), sinks_.end(), [](const PlotSink* sink) { return sink->wants_classic(); });
}

bool PlotDriver::draw_plot(bool print_once) {
    const PlotSettings& settings = context_.settings;
    const bool printing = print_once || settings.print_mode != 0;
    const bool classic = classic_wanted(printing);
    // A full plot drops any trace marker left over from an explored view.
    recording_.set_marker(std::nullopt);
    // Fonts matter only when the classic layout is recorded and the plot writes text; a failed
    // registration ends the plot before graphics are opened.
    if (classic && !fonts_registered_ && plot_needs_text(settings)) {
        if (!register_plot_fonts()) return false;
    }
    open_graphics(printing);
    // The classic layout is recorded once, for every output that wants it.
    if (classic && !recording_.record_classic(trace())) return false;
    // The page is replayed before the sinks and presenter run but is sent only after the presenter
    // has shown the picture.
    const bool page_drawn = page_open_ && print_on_page();
    // The count rises before the sinks take the plot, so the first plot reaches them as number 1.
    ++picture_count_;
    for (PlotSink* sink : sinks_) sink->take_plot(recording_, picture_count_, context_.messages);
    // The picture is on the screen while the page is sent, as it was on the PC.
    if (presenter_ != nullptr) presenter_->show_plot(recording_);
    if (page_drawn) print_page();
    return true;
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
    // Without a classic picture nothing is replayed, and the page counts as drawn unless the
    // device abandoned it.
    if (const PlotPicture* classic = recording_.classic_picture()) classic->replay(page);
    return !page.abandoned();
}

void PlotDriver::draw_view_frame(const std::optional<DataPoint>& marker) {
    recording_.set_marker(marker);
    if (presenter_ == nullptr) return;
    // The classic layout is recorded again only for a presenter that wants it, with an empty trace
    // so exploring writes no trace.
    if (presenter_->wants_classic() && !recording_.record_classic(PlotTrace())) return;
    presenter_->show_plot(recording_);
}

void PlotDriver::end_plot() {
    // The presenter ends its picture before the screen leaves graphics mode.
    if (presenter_ != nullptr) presenter_->end_picture();
    close_graphics();
}

}  // namespace kelvorin::plot
