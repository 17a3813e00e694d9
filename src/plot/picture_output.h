// Where a finished plot picture goes besides the screen: files named from
// the --png, --svg, --pdf and --text patterns. The writers themselves (libpng,
// Cairo) live in the platform layer; the core only names the files and
// reports failures.
#pragma once

#include <cstdint>
#include <string>

#include "plot/graphics_screen.h"
#include "plot/plot_picture.h"

namespace kelvorin::plot {

// text: the plot in text cells (braille lines, plain characters).
enum class PictureFormat { png, svg, pdf, text };

class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // indices: width x height palette indexes 0..15, rows top to bottom;
    // palette: the 16 colours. False when the file could not be written
    // completely.
    virtual bool write_picture(const std::string& path, int width, int height, const std::uint8_t* indices,
                               const Rgb* palette) = 0;
    // Whether write_plot reads the graphics screen's pixels; when nothing
    // else shows them, a plot then need not draw them.
    virtual bool needs_screen() const { return true; }
    // A plot in a file format: its recorded drawing calls and the graphics
    // screen that shows it. "-" as the path means standard output. Without
    // an override a PNG file gets the screen's picture and other formats
    // cannot be written.
    virtual bool write_plot(PictureFormat format, const std::string& path, const PlotPicture& picture,
                            const GraphicsScreen& screen) {
        (void)picture;
        return format == PictureFormat::png &&
               write_picture(path, GraphicsScreen::kWidth, GraphicsScreen::kHeight, screen.indices(), vga_palette());
    }
};

// The pattern that asks for standard output.
inline constexpr char kStandardOutputPattern[] = "-";

// The file name for plot number n: every "%d" in the pattern becomes n and
// "%%" becomes "%"; any other character, "%" included, stays as it is.
std::string picture_file_name(const std::string& pattern, int number);

}  // namespace kelvorin::plot
