// PlotFileWriter: the picture files of --png, --svg and --pdf. The smooth
// picture is drawn at the chosen size (default 1280 x 960); with classic
// set, PNG files hold the 640 x 480 graphics screen instead. "-" writes to
// standard output, refused while it is a terminal. A file appears under its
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

struct PictureFileOptions {
    int width = 1280;
    int height = 960;
    bool classic = false;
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
    render::SmoothRenderer& renderer_;
    PictureFileOptions options_;
    std::function<void(const Message&)> report_;
    bool font_failure_reported_ = false;
};

// "WxH" with both sides from 1 to the largest the renderer draws.
bool parse_picture_size(const char* text, int& width, int& height);

}  // namespace kelvorin::render
