#include "render/plot_files.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/atomic_file.h"
#include "plot/text_cell_lines.h"
#include "plot/text_cell_picture.h"
#include "render/picture_files.h"

namespace kelvorin::render {

namespace {

// Runs write on standard output or on the file (AtomicFileWriter: a
// temporary file beside path takes its name once complete; a device or FIFO
// is written straight into); false, and path as it was, when anything failed.
// terminal_allowed lets text go to standard output while it is a terminal.
bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write,
                  bool terminal_allowed = false) {
    if (path == plot::kStandardOutputPattern) {
        // Picture bytes on the terminal would garble the screen.
        if (isatty(STDOUT_FILENO) && !terminal_allowed) return false;
        return write(stdout);
    }
    AtomicFileWriter file;
    if (!file.open(path)) return false;
    return write(file.stream()) && file.commit();
}

struct TextGrid {
    int columns = 80;
    int rows = 24;
    double cell_aspect = 0.5;
};

// The grid of a text plot: the size asked for, else the terminal's when
// standard output is one (a row kept for the shell's prompt after it), else
// 80 x 24. The cells' shape comes from the terminal's pixel size when it
// tells it.
TextGrid text_grid(const PictureFileOptions& options) {
    TextGrid grid;
    winsize size{};
    const bool terminal = isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
                          size.ws_row > 1;
    if (terminal) {
        grid.columns = std::min<int>(size.ws_col, kLargestTextSide);
        grid.rows = std::min<int>(size.ws_row - 1, kLargestTextSide);
        if (size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row)
            grid.cell_aspect = (static_cast<double>(size.ws_xpixel) / size.ws_col) /
                               (static_cast<double>(size.ws_ypixel) / size.ws_row);
    }
    if (options.text_columns > 0 && options.text_rows > 0) {
        grid.columns = options.text_columns;
        grid.rows = options.text_rows;
    }
    return grid;
}

bool colour_wanted(ColourChoice choice, std::FILE* out) {
    if (choice != ColourChoice::automatic) return choice == ColourChoice::always;
    const char* no_colour = std::getenv("NO_COLOR");
    return isatty(fileno(out)) && (no_colour == nullptr || *no_colour == '\0');
}

}  // namespace

SmoothTarget::SmoothTarget(SmoothRenderer& renderer, int width, int height, plot::Theme theme, double label_em)
    : measure(renderer.font(), label_em > 0 ? label_em : plot::label_em_for(width, height),
              (label_em > 0 ? label_em : plot::label_em_for(width, height)) * plot::kTitleScale) {
    target.width = width;
    target.height = height;
    target.measure = &measure;
    target.theme = theme;
    target.line_unit = measure.em(plot::TextRole::label) / plot::kClassicLabelEm;
}

bool PlotFileSink::write_text(plot::PlotRecorder& plot, const std::string& path) {
    const bool standard_output = path == plot::kStandardOutputPattern;
    const TextGrid grid = text_grid(options_);
    const plot::CellTextMeasure cells;
    if (!plot.record(plot::text_cell_target(grid.columns, grid.rows, grid.cell_aspect, cells, options_.text_theme),
                     picture_))
        return false;
    plot::TextCellPicture picture(grid.columns, grid.rows, grid.cell_aspect);
    picture_.replay(picture);
    const bool written = write_output(
        path,
        [&](std::FILE* out) {
            // Plots one after another on standard output are parted by a blank line.
            if (standard_output && plots_on_standard_output_ > 0) std::fputc('\n', out);
            const std::string text = plot::text_cell_lines(picture, colour_wanted(options_.text_colour, out));
            return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
                   !std::ferror(out);
        },
        !options_.console_on_terminal);
    if (written && standard_output) ++plots_on_standard_output_;
    return written;
}

void PlotFileSink::take_plot(plot::PlotRecorder& plot, int number, Messages& messages) {
    if (pattern_.empty()) return;
    if (pattern_ == plot::kStandardOutputPattern && format_ != plot::PictureFormat::text && number > 1) {
        // The first plot went to standard output; a second one after it
        // would make the stream unreadable.
        messages.show_message(msg::kOnlyFirstPlotToStandardOutput);
        return;
    }
    const std::string path = plot::picture_file_name(pattern_, number);
    if (!write_plot(plot, path, messages)) messages.show_message(msg::kUnableToWriteFile(path.c_str()));
}

bool PlotFileSink::write_plot(plot::PlotRecorder& plot, const std::string& path, Messages& messages) {
    if (format_ == plot::PictureFormat::text) return write_text(plot, path);
    if (options_.classic && format_ == plot::PictureFormat::png) {
        const plot::GraphicsScreen* screen = plot.classic_screen();
        return screen != nullptr &&
               write_output(path, [&](std::FILE* out) {
                   return render::write_palette_png(out, plot::GraphicsScreen::kWidth, plot::GraphicsScreen::kHeight,
                                                    screen->indices(), plot::vga_palette());
               });
    }
    bool recorded = false;
    if (options_.classic) {
        const plot::PlotPicture* classic = plot.classic_picture();
        if (classic != nullptr) picture_ = *classic;
        recorded = classic != nullptr;
    } else {
        const SmoothTarget smooth(renderer_, options_.width, options_.height, options_.theme);
        recorded = plot.record(smooth.target, picture_);
    }
    const bool written = recorded && write_output(path, [&](std::FILE* out) {
        return render::write_smooth_picture(renderer_, picture_, format_, options_.width, options_.height, out);
    });
    if (renderer_.font_failure() && !font_failure_reported_) {
        font_failure_reported_ = true;
        messages.show_message(*renderer_.font_failure());
    }
    return written;
}

bool parse_picture_size(const char* text, int& width, int& height, int largest) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    if (w < 1 || h < 1 || w > largest || h > largest) return false;
    if (text[0] == '+' || text[0] == '-' || text[0] == ' ' || *second == '+' || *second == '-' || *second == ' ')
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace kelvorin::render
