// The picture files of --png, --svg, --pdf and --text, each a sink that
// takes every plot: PlotFileSink records the plot for its own target and
// writes it. PNG, SVG and PDF are the smooth picture laid out for the
// chosen size (default 1280 x 960), light unless the theme says dark; with
// classic set, PNG files hold the 640 x 480 graphics screen and SVG and PDF
// the classic picture. Text is the plot laid out in text cells, as lines
// (text_cell_lines.h), one plot after another on standard output with a
// blank line between. "-" writes to standard output, refused while it is a
// terminal, except for text while the console does not hold the terminal;
// for the other formats only the first plot goes there. A file appears
// under its name only once completely written (AtomicFileWriter: links are
// followed, devices and FIFOs written in place); on failure an existing
// file is left as it was and "Unable to write file" is reported. A missing
// text font is reported once; the pictures go on without text.
#pragma once

#include <functional>
#include <string>

#include "plot/palette.h"
#include "plot/picture_output.h"
#include "plot/plot_sink.h"
#include "render/smooth_renderer.h"
#include "render/smooth_text_measure.h"

namespace kelvorin::render {

enum class ColourChoice { automatic, always, never };

struct PictureFileOptions {
    int width = 1280;
    int height = 960;
    bool classic = false;
    // The smooth pictures' background (classic: the classic colours on black).
    plot::Theme theme = plot::Theme::light;
    // Text plots: columns and rows (0: the terminal's size, less a row for
    // the prompt, when standard output is a terminal, else 80 x 24).
    int text_columns = 0;
    int text_rows = 0;
    // automatic: colours only on a terminal and while NO_COLOR is unset or empty.
    ColourChoice text_colour = ColourChoice::automatic;
    // The shades text cells are written in: bright ones for a dark
    // terminal, darker ones for a light one.
    plot::Theme text_theme = plot::Theme::dark;
    // The full-screen console holds the terminal.
    bool console_on_terminal = false;
};

class PlotFileSink : public plot::PlotSink {
public:
    PlotFileSink(plot::PictureFormat format, std::string pattern, SmoothRenderer& renderer,
                 const PictureFileOptions& options)
        : format_(format), pattern_(std::move(pattern)), renderer_(renderer), options_(options) {}

    bool wants_classic() const override { return options_.classic && format_ != plot::PictureFormat::text; }
    void take_plot(plot::PlotRecorder& plot, int number, Messages& messages) override;
    // Writes the plot to path ("-": standard output); false when it could
    // not be written completely. A missing font is said once on messages.
    bool write_plot(plot::PlotRecorder& plot, const std::string& path, Messages& messages);

private:
    bool write_text(plot::PlotRecorder& plot, const std::string& path);

    plot::PictureFormat format_;
    std::string pattern_;
    SmoothRenderer& renderer_;
    const PictureFileOptions& options_;
    plot::PlotPicture picture_;
    bool font_failure_reported_ = false;
    int plots_on_standard_output_ = 0;
};

// The target of a smooth picture file of width x height: its text
// measured in the renderer's font at sizes that grow with the picture.
struct SmoothTarget {
    SmoothTarget(SmoothRenderer& renderer, int width, int height, plot::Theme theme, double label_em = 0);
    SmoothTextMeasure measure;
    plot::PlotTarget target;
};

// "WxH" with both sides from 1 to largest (by default the largest the
// renderer draws).
bool parse_picture_size(const char* text, int& width, int& height, int largest = kLargestSide);

// The most columns and rows of a text plot.
inline constexpr int kLargestTextSide = 2000;

}  // namespace kelvorin::render
