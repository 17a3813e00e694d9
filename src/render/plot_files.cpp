#include "render/plot_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/atomic_file.h"
#include "render/picture_files.h"

namespace kelvorin::render {

namespace {

// Runs write on standard output or on the file (AtomicFileWriter: a
// temporary file beside path takes its name once complete; a device or FIFO
// is written straight into); false, and path as it was, when anything failed.
bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    if (path == plot::kStandardOutputPattern) {
        // Picture bytes on the terminal would garble the screen.
        if (isatty(STDOUT_FILENO)) return false;
        return write(stdout);
    }
    AtomicFileWriter file;
    if (!file.open(path)) return false;
    return write(file.stream()) && file.commit();
}

}  // namespace

bool PlotFileWriter::write_picture(const std::string& path, int width, int height, const std::uint8_t* indices,
                                   const plot::Rgb* palette) {
    return write_output(path, [&](std::FILE* out) {
        return render::write_palette_png(out, width, height, indices, palette);
    });
}

bool PlotFileWriter::write_plot(plot::PictureFormat format, const std::string& path,
                                const plot::PlotPicture& picture, const plot::GraphicsScreen& screen) {
    if (options_.classic && format == plot::PictureFormat::png)
        return write_picture(path, plot::GraphicsScreen::kWidth, plot::GraphicsScreen::kHeight, screen.indices(),
                             plot::vga_palette());
    const bool written = write_output(path, [&](std::FILE* out) {
        return render::write_smooth_picture(renderer_, picture, format, options_.width, options_.height, out);
    });
    if (renderer_.font_failure() && !font_failure_reported_ && report_) {
        font_failure_reported_ = true;
        report_(*renderer_.font_failure());
    }
    return written;
}

bool parse_picture_size(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    if (w < 1 || h < 1 || w > render::kLargestSide || h > render::kLargestSide) return false;
    if (text[0] == '+' || text[0] == '-' || text[0] == ' ' || *second == '+' || *second == '-' || *second == ' ')
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace kelvorin::render
