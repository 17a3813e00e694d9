/*
 * Writes plot pictures to standard output, to an existing device or pipe, or to a file that is
 * replaced whole, and parses a WIDTHxHEIGHT size. write_output picks the destination and runs a
 * caller's writer on it. The two write methods supply writers for an indexed PNG or a smoothly
 * rendered picture.
 */
#include "platform/plot_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "render/picture_files.h"

namespace kelvorin::platform {

namespace {

// Runs write on standard output or on a temporary file beside path that
// then takes path's name; false (and path untouched) when anything failed.
bool write_output(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    if (path == plot::kStandardOutputPattern) {
        // Picture bytes on the terminal would garble the screen.
        if (isatty(STDOUT_FILENO)) return false;
        return write(stdout);
    }
    // A device or pipe named as the file is written straight into.
    struct stat status {};
    // Anything that exists but is not a regular file is opened directly, since renaming over it
    // would replace the device rather than write to it.
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        std::FILE* device = std::fopen(path.c_str(), "wb");
        if (device == nullptr) return false;
        const bool written = write(device);
        return std::fclose(device) == 0 && written;
    }
    // The temporary sits in the same directory so that the final rename replaces path in one step
    // and readers never see a half-written file.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; a picture is made like any new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        std::remove(temporary.c_str());
        return false;
    }
    bool written = write(file);
    // fclose flushes buffered bytes, so its failure also means the file is incomplete.
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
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
    // Classic PNG writes the raw screen indices at the screen's fixed size with the VGA palette,
    // ignoring the requested size.
    if (options_.classic && format == plot::PictureFormat::png)
        return write_picture(path, plot::GraphicsScreen::kWidth, plot::GraphicsScreen::kHeight, screen.indices(),
                             plot::vga_palette());
    const bool written = write_output(path, [&](std::FILE* out) {
        return render::write_smooth_picture(renderer_, picture, format, options_.width, options_.height, out);
    });
    // A font failure is reported at most once for the life of this writer, and only when a report
    // hook is set.
    if (renderer_.font_failure() && !font_failure_reported_ && report_) {
        font_failure_reported_ = true;
        report_(*renderer_.font_failure());
    }
    return written;
}

// For example, "640x480" gives 640 and 480, while "640x", "640x480p" and "0x10" are rejected and
// leave width and height unchanged.
bool parse_picture_size(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    if (w < 1 || h < 1 || w > render::kLargestSide || h > render::kLargestSide) return false;
    // strtol accepts a leading sign or spaces, so these are turned away here.
    if (text[0] == '+' || text[0] == '-' || text[0] == ' ' || *second == '+' || *second == '-' || *second == ' ')
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace kelvorin::platform
