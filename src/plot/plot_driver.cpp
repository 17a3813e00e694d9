#include "plot/plot_driver.h"

#include <cmath>

#include "commands/file_search.h"
#include "commands/waits.h"
#include "curve/point_generation.h"
#include "plot/draw_device.h"
#include "plot/plot_axes.h"
#include "printer/pcl_output.h"

namespace kelvorin::plot {

namespace {

constexpr double kPageAspect = 0.7142857142857143;  // 100 / 140

bool needs_text(const PlotSettings& s) { return s.label_on || s.grid_on || !s.title.empty(); }

}  // namespace

std::optional<PageGeometry> page_geometry(int printer_resolution, double print_width) {
    PageGeometry page;
    const int dpi = printer_resolution == 1 ? 150 : 300;
    const int largest = printer_resolution == 1 ? 1185 : 1350;
    page.resolution_code = printer_resolution == 1 ? 1 : 2;
    // Decision: a print width under one inch (or not a number) is refused.
    if (!(print_width >= 1.0)) return std::nullopt;
    const double dots = std::trunc(print_width * dpi);
    page.width_dots = dots > largest ? largest : static_cast<int>(dots);
    page.height_dots = static_cast<int>(std::trunc(page.width_dots * kPageAspect));
    return page;
}

std::optional<std::string> font_path_from_environment(const std::string& value) {
    std::string path;
    if (value.find('.') != std::string::npos) {
        path = value;
    } else {
        path = value;
        while (!path.empty() && path.back() == ' ') path.pop_back();
        if (path.empty() || path.back() != '/') path += '/';
        path += kScreenFontFile;
    }
    // Decision: a value that does not fit the path buffer with "/" and the file name is refused.
    if (path.size() + 1 > kFontPathBuffer) return std::nullopt;
    return path;
}

PlotDriver::PlotDriver(Session& session)
    : session_(session), plot_messages_(session.messages), font_fallbacks_{KELVORIN_DATA_DIR, KELVORIN_SOURCE_FONT_DIR} {}

PlotTrace PlotDriver::trace() const {
    return session_.settings.debug_on ? PlotTrace(&session_.output) : PlotTrace();
}

int PlotDriver::run_plot(std::string_view argument) {
    PlotSettings& settings = session_.settings;
    init_plot_area(frame_, settings);
    if (settings.plot_kind != kKindData && !compute_points(settings, session_.points, session_.messages)) return 0;
    compute_scaling(frame_, settings, session_.points, settings.label_on || settings.grid_on, trace());
    plot_messages_.forget();
    draw_plot(argument);
    session_.console().redraw_console();
    // Failures reported while the picture was up (fonts, printer, picture
    // file) stay on the message lines that the redrawn console cleared.
    if (!session_.messages.message_shown()) plot_messages_.replay();
    return 1;
}

void PlotDriver::scale_for_table(int tick_mode) {
    init_plot_area(frame_, session_.settings);
    compute_scaling(frame_, session_.settings, session_.points, tick_mode != 0, trace());
}

int PlotDriver::register_plot_fonts() {
    if (session_.settings.debug_on) return 1;
    const auto try_file = [this](const std::string& path) {
        const std::optional<std::string> found = resolve_ignoring_case(path);
        if (found && screen_.register_fonts(*found) > 0) fonts_registered_ = true;
    };
    if (session_.search_directory) {
        if (const auto path = font_path_from_environment(*session_.search_directory)) try_file(*path);
    }
    if (!fonts_registered_) try_file(kScreenFontFile);
    for (const std::string& directory : font_fallbacks_) {
        if (fonts_registered_) break;
        try_file(join_search_path(directory, kScreenFontFile));
    }
    if (!fonts_registered_) {
        plot_messages_.show_message("Unable to open KELVORIN.FON font file.");
        plot_messages_.show_message2("You may either place the font file in the current directory");
        plot_messages_.show_message3("or put an 'export KELVORIN=directory' line in your shell start-up file.");
        return 0;
    }
    screen_.set_color(2);
    canvas_.set_line_width(1);
    return 1;
}

void PlotDriver::open_graphics() {
    page_open_ = false;
    const PlotSettings& settings = session_.settings;
    if (settings.debug_on) return;
    if (screen_.set_graphics_mode()) screen_.set_window(0, 0, kWindowWidth, kWindowHeight);
    if (settings.print_mode == 0) return;
    const std::optional<PageGeometry> page = page_geometry(settings.printer_resolution, settings.print_width);
    if (!page) {
        plot_messages_.show_message(format_text("Print width %lG is too small to print", settings.print_width));
        return;
    }
    if (!canvas_.begin_page(page->width_dots, page->height_dots, page->resolution_code)) {
        plot_messages_.show_message(canvas_.failure().value_or("Unable to start the printer page"));
        return;
    }
    canvas_.set_window(0, kWindowWidth, 0, kWindowHeight);
    page_open_ = true;
}

void PlotDriver::close_graphics() {
    if (session_.settings.debug_on) return;
    screen_.set_text_mode();
}

void PlotDriver::print_page() {
    if (canvas_.failed()) {
        plot_messages_.show_message(*canvas_.failure());
        return;
    }
    send_page(canvas_, session_.settings.printer_device, plot_messages_);
}

void PlotDriver::present_picture() {
    ++picture_count_;
    write_picture_files();
    if (presenter_ == nullptr) return;
    screen_.to_rgb(rgb_);
    presenter_->show_plot(picture_, GraphicsScreen::kWidth, GraphicsScreen::kHeight, rgb_.data());
}

void PlotDriver::write_picture_files() {
    const std::pair<PictureFormat, const std::string*> requests[] = {
        {PictureFormat::png, &session_.png_pattern},
        {PictureFormat::svg, &session_.svg_pattern},
        {PictureFormat::pdf, &session_.pdf_pattern},
    };
    for (const auto& [format, pattern] : requests) {
        if (pattern->empty()) continue;
        if (*pattern == kStandardOutputPattern && picture_count_ > 1) {
            // The first plot went to standard output; a second one after it
            // would make the stream unreadable.
            plot_messages_.show_message("Only the first plot is written to standard output");
            continue;
        }
        const std::string path = picture_file_name(*pattern, picture_count_);
        // Without a writer attached the file cannot be made; that is said, not passed over.
        const bool written = writer_ != nullptr && writer_->write_plot(format, path, picture_, screen_);
        if (!written) plot_messages_.show_message(format_text("Unable to write file %s", path.c_str()));
    }
}

std::optional<std::string> PlotDriver::find_font_file(const std::string& name) const {
    std::vector<std::string> candidates;
    if (session_.search_directory) {
        // KELVORIN names a directory, or the screen font file itself.
        const std::string& value = *session_.search_directory;
        const bool names_file = value.find('.') != std::string::npos;
        const std::string directory = names_file ? value.substr(0, value.find_last_of('/') + 1) : value;
        candidates.push_back(directory.empty() ? name : join_search_path(directory, name));
    }
    candidates.push_back(name);
    for (const std::string& directory : font_fallbacks_) candidates.push_back(join_search_path(directory, name));
    for (const std::string& path : candidates)
        if (std::optional<std::string> found = resolve_ignoring_case(path)) return found;
    return std::nullopt;
}

void PlotDriver::draw_plot(std::string_view argument) {
    const PlotSettings& settings = session_.settings;
    picture_.clear();
    if (!fonts_registered_ && needs_text(settings)) {
        if (!register_plot_fonts()) return;
    }
    open_graphics();
    DrawDevice device(screen_, canvas_, settings);
    device.set_page_open(page_open_);
    device.set_picture(&picture_);
    const FontFileOpener opener = [this](const std::string& name) -> std::FILE* {
        if (FileHandle file = open_font_file(name, "rb", session_.search_directory)) return file.release();
        return open_in_search_path(name, "rb", true, session_.search_directory, plot_messages_).release();
    };
    AxesContext context{device, frame_, soft_fonts_, opener, plot_messages_, trace()};
    if (settings.axes_on || settings.label_on || settings.grid_on) draw_axes(context);
    if (settings.debug_on) return;
    draw_title(context);
    draw_curves(device, frame_, session_.points);

    // The picture is on the screen while the page is sent, as it was on the PC.
    present_picture();
    if (settings.print_mode != 0 && device.printing()) print_page();
    if (settings.print_mode != 2) {
        std::string duration(argument);
        pause_wait(session_, duration.data());
    }
    if (presenter_ != nullptr) presenter_->end_picture();
    close_graphics();
}

}  // namespace kelvorin::plot
