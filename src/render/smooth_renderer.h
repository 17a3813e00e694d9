// SmoothRenderer: draws a recorded PlotPicture with Cairo, anti-aliased,
// in the colours of its theme. A fitted picture (laid out for its target)
// covers the whole target; a classic one is drawn the way the graphics
// screen draws it at any size, its line widths and text sizes growing with
// the picture, keeping its 4:3 shape, as large as fits and centred on black;
// nothing is drawn outside it. Text is DejaVu Sans from the bundled TTF
// file (SmoothFont), fitted to the box the picture gives it. Without the
// font file the lines are still drawn and font_failure() says why the text
// is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/message_catalogue.h"
#include "plot/plot_picture.h"
#include "render/smooth_font.h"

namespace kelvorin {
class WorkerPool;
}

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kelvorin::render {

// The largest width or height drawn.
inline constexpr int kLargestSide = 16384;


// Rows [first, end) of a target, in its pixels.
struct DeviceRows {
    int first = 0, end = 0;
};

// The Cairo calls that draw one picture at one size, prepared once and
// painted any number of times.
struct PreparedPicture;

// Where a picture of the given shape (width over height; the classic 4:3
// by default) lies in a width x height target, in its pixels: as large as
// fits, centred.
struct PictureArea {
    double left = 0, top = 0, width = 0, height = 0;
};
PictureArea picture_area(int width, int height, double aspect = 4.0 / 3.0);

// A black RGB24 image surface of width x height pixels, null when it cannot
// be made. Its memory is asked for in large pages unless large_pages is
// false: a picture of a few million pixels is then ready after a few page
// faults instead of thousands, which is most of the time a large picture
// takes.
cairo_surface_t* create_picture_surface(int width, int height, bool large_pages = true);

class SmoothRenderer {
public:
    explicit SmoothRenderer(FontFinder find_font);
    ~SmoothRenderer();
    SmoothRenderer(const SmoothRenderer&) = delete;
    SmoothRenderer& operator=(const SmoothRenderer&) = delete;

    // Draws the whole picture, background included, on a Cairo context whose
    // target is width x height units (pixels or points). target_is_black
    // says that every pixel of the target is black already (a fresh
    // create_picture_surface), so a black background need not be painted.
    void draw(cairo_t* cr, const plot::PlotPicture& picture, int width, int height, bool target_is_black = false);
    // The same in two steps, for a picture painted a band of rows at a
    // time: prepare() does the work of the picture as a whole (the curves'
    // pieces, the snapping, the text's sizes) once; draw_rows() paints rows
    // [first_row, end_row) on a black target whose context the caller has
    // translated so that those rows are its own, leaving out lines and text
    // wholly outside them. Each of those rows gets the pixels draw() gives
    // it, but that Cairo may step a line's edge cut at the band's top by a
    // sample differently, which changes a pixel's shade now and then.
    std::shared_ptr<const PreparedPicture> prepare(const plot::PlotPicture& picture, int width, int height);
    void draw_rows(cairo_t* cr, const PreparedPicture& prepared, int first_row, int end_row);

    // The picture as 8-bit RGB, 3 bytes a pixel, rows top to bottom, no
    // padding; empty when width or height is not positive or too large.
    std::vector<std::uint8_t> render_rgb(const plot::PlotPicture& picture, int width, int height);
    // The same into the caller's buffer, whose memory is kept for the next
    // picture: false (and rgb empty) when nothing can be drawn. With workers
    // (set_workers) the picture is drawn in bands of rows side by side, each
    // on a surface of its own kept for the next picture of the size; the
    // pixels are those of the picture drawn whole.
    bool render_rgb_into(const plot::PlotPicture& picture, int width, int height, std::vector<std::uint8_t>& rgb);

    // The threads render_rgb_into shares its bands among (null: none, the
    // picture is drawn whole on a fresh surface). The pool must outlive
    // the renderer's use of it.
    void set_workers(WorkerPool* workers) { workers_ = workers; }

    // Set once loading the font failed: the message that says so.
    const std::optional<Message>& font_failure() const { return font_.failure(); }
    // The font the texts are drawn in, which also measures them.
    SmoothFont& font() { return font_; }

private:
    struct Bands;
    bool render_bands(const plot::PlotPicture& picture, int width, int height, std::vector<std::uint8_t>& rgb);
    void prepare_into(PreparedPicture& prepared, const plot::PlotPicture& picture, int width, int height);

    SmoothFont font_;
    WorkerPool* workers_ = nullptr;
    std::unique_ptr<Bands> bands_;
};

}  // namespace kelvorin::render
