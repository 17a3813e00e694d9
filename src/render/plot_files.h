// PlotFileWriter: the picture files of --png, --svg, --pdf and --text. The
// smooth picture is drawn at the chosen size (default 1280 x 960); with
// classic set, PNG files hold the 640 x 480 graphics screen instead. Text is
// the text-cell picture as lines (text_cell_lines.h), one plot after another
// on standard output with a blank line between. "-" writes to standard
// output, refused while it is a terminal, except for text while the console
// does not hold the terminal. A file appears under its
// name only once completely written (AtomicFileWriter: links are followed,
// devices and FIFOs written in place); on failure an existing file is left
// as it was. A missing text font is
// reported once through the report function; the pictures go on without text.
#pragma once

#include <functional>
#include <string>

#include "plot/picture_output.h"
#include "render/smooth_renderer.h"

namespace kelvorin::render {

enum class ColourChoice { automatic, always, never };

struct PictureFileOptions {
    int width = 1280;
    int height = 960;
    bool classic = false;
    // Text plots: columns and rows (0: the terminal's size, less a row for
    // the prompt, when standard output is a terminal, else 80 x 24).
    int text_columns = 0;
    int text_rows = 0;
    // automatic: colours only on a terminal and while NO_COLOR is unset or empty.
    ColourChoice text_colour = ColourChoice::automatic;
    // The full-screen console holds the terminal.
    bool console_on_terminal = false;
};

class PlotFileWriter : public plot::PictureWriter {
public:
    PlotFileWriter(render::SmoothRenderer& renderer, PictureFileOptions options,
                   std::function<void(const Message&)> report = {})
        : renderer_(renderer), options_(options), report_(std::move(report)) {}

    bool write_picture(const std::string& path, int width, int height, const std::uint8_t* indices,
                       const plot::Rgb* palette) override;
    bool write_plot(plot::PictureFormat format, const std::string& path, const plot::PlotPicture& picture,
                    const plot::GraphicsScreen& screen) override;
    // Only the classic PNG is the graphics screen.
    bool needs_screen() const override { return options_.classic; }

private:
    bool write_text(const std::string& path, const plot::PlotPicture& picture);

    render::SmoothRenderer& renderer_;
    PictureFileOptions options_;
    std::function<void(const Message&)> report_;
    bool font_failure_reported_ = false;
    int text_plots_on_standard_output_ = 0;
};

// "WxH" with both sides from 1 to largest (by default the largest the
// renderer draws).
bool parse_picture_size(const char* text, int& width, int& height, int largest = kLargestSide);

// The most columns and rows of a text plot.
inline constexpr int kLargestTextSide = 2000;

}  // namespace kelvorin::render
