#include "render/smooth_renderer.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plot/graphics_screen.h"

namespace kelvorin::render {

namespace {

// The graphics screen's width in pixels: one of its pixels is the unit that
// line widths are measured in.
constexpr double kScreenColumns = plot::GraphicsScreen::kWidth;

// The width of a line of the given weight, in screen pixels: thin for the
// grid (weight 1), a little heavier for axes and curves (weight 3).
double line_width_in_screen_pixels(int weight) { return std::clamp(0.55 + 0.4 * weight, 0.8, 4.0); }

void set_palette_color(cairo_t* cr, int index) {
    const plot::Rgb& c = plot::vga_color(index);
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Device rows a drawing is painted on: all, or [first, end).
using PaintedRows = std::optional<DeviceRows>;

}  // namespace

// The Cairo calls that draw a picture at one size, in order, so that the
// picture can be painted more than once (a band of rows at a time) with the
// curve merging and line snapping done only once.
struct PreparedPicture {
    enum class Op : std::uint8_t { colour, line_style, move, line, stroke, text };
    struct Step {
        Op op;
        int index;      // colour: palette index; line_style: 1 for square caps; text: texts index
        double x, y;    // move, line: the point; line_style: x is the width
    };
    struct Text {
        std::string utf8;
        cairo_matrix_t matrix;
        double em;
    };
    PictureArea area;
    int background = 0;
    cairo_font_face_t* face = nullptr;
    std::vector<Step> steps;
    std::vector<Text> texts;

    void add(Op op, int index = 0, double x = 0, double y = 0) { steps.push_back({op, index, x, y}); }
};

namespace {

// A PictureDevice that prepares the Cairo calls of a picture into a
// PreparedPicture whose area and font face are set. Lines are gathered into
// one path per colour and weight and stroked when either changes or the picture ends.
// Horizontal and vertical lines lie on whole or half pixels, as their width
// needs, so that the axes, ticks and grid stay sharp.
class PreparingDevice : public plot::PictureDevice {
public:
    // ft_face is the FreeType face of out's Cairo face, or both are null.
    PreparingDevice(PreparedPicture& out, FT_Face ft_face)
        : out_(out), ft_face_(ft_face), unit_(out.area.width / kScreenColumns) {
        set_line_weight(1);
    }

    void set_color(int index) override {
        if (index == color_) return;
        stroke();
        color_ = index;
        out_.add(PreparedPicture::Op::colour, index);
    }

    void set_line_weight(int weight) override {
        const double width = std::max(1.0, line_width_in_screen_pixels(weight) * unit_);
        if (width == width_) return;
        stroke();
        width_ = width;
        snapped_width_ = std::max(1.0, std::round(width));
        mode_ = Mode::unset;
    }

    void move_to(double x, double y) override {
        x_ = x;
        y_ = y;
        continuing_ = false;
    }

    void line_to(double x, double y) override {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(x_) || !std::isfinite(y_)) {
            // No line to or from a point that is not a number.
            move_to(x, y);
            return;
        }
        double x0 = to_x(x_), y0 = to_y(y_), x1 = to_x(x), y1 = to_y(y);
        if (x_ == x || y_ == y) {
            // Sharp straight lines: a pixel's centre for an odd width, its
            // edge for an even one.
            const auto snap = [this](double v) {
                return static_cast<int>(snapped_width_) % 2 == 1 ? std::floor(v) + 0.5 : std::round(v);
            };
            if (x_ == x) x0 = x1 = snap(x0);
            if (y_ == y) y0 = y1 = snap(y0);
            enter(Mode::snapped);
            out_.add(PreparedPicture::Op::move, 0, x0, y0);
            out_.add(PreparedPicture::Op::line, 0, x1, y1);
            continuing_ = false;
        } else {
            enter(Mode::smooth);
            if (!continuing_) {
                flush_pending();
                out_.add(PreparedPicture::Op::move, 0, x0, y0);
                anchor_ = {x0, y0};
            }
            add_smooth_point({x1, y1});
            continuing_ = true;
            // Long curves are stroked a piece at a time: Cairo then reuses
            // one small outline buffer instead of building a large one.
            if (segments_ >= kSegmentsPerStroke) stroke();
        }
        x_ = x;
        y_ = y;
    }

    void text(std::string_view text, plot::TextRole, const plot::TextAnchor&, const plot::TextBox& box) override {
        // Text ends at a NUL byte, as it does for Cairo's text calls.
        text = text.substr(0, text.find('\0'));
        if (out_.face == nullptr || text.empty() || box.em <= 0) return;
        stroke();
        const double em = box.em / plot::PlotPicture::kHeightUnits * out_.area.height;
        const double box_width = box.width / plot::PlotPicture::kWidthUnits * out_.area.width;
        const double advance = text_advance(text) * em;
        // The text fills the box across as the screen font filled it; a
        // small difference in advance is taken up by stretching, a larger
        // one by centring in the box.
        double stretch = advance > 0 ? box_width / advance : 1.0;
        stretch = std::clamp(stretch, 0.9, 1.1);
        PreparedPicture::Text prepared{latin1_to_utf8(text), {}, em};
        cairo_matrix_init_scale(&prepared.matrix, em * stretch, em);
        const double left = to_x(box.left) + 0.5 * (box_width - advance * stretch);
        out_.texts.push_back(std::move(prepared));
        out_.add(PreparedPicture::Op::text, static_cast<int>(out_.texts.size() - 1), left, to_y(box.top - box.ascent));
        continuing_ = false;
    }

    void stroke() {
        flush_pending();
        out_.add(PreparedPicture::Op::stroke);
        continuing_ = false;
        segments_ = 0;
    }

private:
    // Straight lines snapped to the pixels, whole pixels wide, or any lines.
    enum class Mode { unset, snapped, smooth };
    struct Point {
        double x, y;
    };

    // Points of a curve that lie within kMergeTolerance pixels of one
    // straight piece are drawn as that piece: a curve of 2000 points is
    // mostly pieces under a pixel long, and Cairo's stroking and filling
    // cost goes by the piece. At 1920 x 1440 with four such curves (about
    // 3.5 ms of the drawing) this saved about 1.8 ms of CPU a picture; the
    // lines move by at most a twentieth of a pixel, which at eight times
    // the size shows no difference.
    // The piece so far runs from anchor_ to the last pending point, and
    // every pending point lies within the tolerance of it and between its
    // ends. So that a new point is checked in a fixed number of steps, the
    // run keeps the directions from anchor_ whose line passes within the
    // tolerance of every pending point (the cone from lo_ anticlockwise to
    // hi_) and the distance of the farthest one. A new point ends the piece
    // in its place when its direction lies in the cone (each pending point
    // is then near the line) and it is at least as far as the farthest
    // (each then lies between the ends); a curve that turns back falls
    // short of its tip, which is therefore drawn.
    void add_smooth_point(Point p) {
        if (pending_ && !run_takes(p)) {
            flush_pending();
            anchor_ = last_;
        }
        if (!pending_) {
            pending_ = true;
            bounded_ = false;
            farthest2_ = 0;
        }
        narrow_run(p);
        last_ = p;
    }

    static double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

    bool run_takes(Point p) const {
        const Point v{p.x - anchor_.x, p.y - anchor_.y};
        const double length2 = v.x * v.x + v.y * v.y;
        if (!(length2 > 1e-12) || length2 < farthest2_) return false;
        if (!bounded_) return true;
        return cross(lo_, v) >= 0 && cross(v, hi_) >= 0 && v.x * inside_.x + v.y * inside_.y > 0;
    }

    // Takes p, which lies in the cone, into the run: the cone narrows to
    // the directions that also pass near p.
    void narrow_run(Point p) {
        const Point v{p.x - anchor_.x, p.y - anchor_.y};
        const double d2 = v.x * v.x + v.y * v.y;
        farthest2_ = std::max(farthest2_, d2);
        if (d2 == 0) return;  // on the anchor: near every line from it
        Point lo, hi;
        if (d2 > kMergeTolerance * kMergeTolerance) {
            // The two tangents from the anchor to the circle of the
            // tolerance's radius about p: v turned each way by the angle
            // whose sine is tolerance / |v| (and scaled by |v|).
            const double c = std::sqrt(d2 - kMergeTolerance * kMergeTolerance);
            constexpr double s = kMergeTolerance;
            lo = {v.x * c + v.y * s, v.y * c - v.x * s};
            hi = {v.x * c - v.y * s, v.y * c + v.x * s};
        } else {
            // Near the anchor every line passes close; only the piece must
            // not start away from p.
            lo = {v.y, -v.x};
            hi = {-v.y, v.x};
        }
        if (!bounded_) {
            lo_ = lo;
            hi_ = hi;
            bounded_ = true;
        } else {
            // Both cones hold p's direction, and each is at most a half
            // turn wide: their bounds compare by the sign of a cross product.
            if (cross(lo_, lo) > 0) lo_ = lo;
            if (cross(hi, hi_) > 0) hi_ = hi;
        }
        inside_ = v;
    }

    void flush_pending() {
        if (!pending_) return;
        out_.add(PreparedPicture::Op::line, 0, last_.x, last_.y);
        ++segments_;
        pending_ = false;
    }

    void enter(Mode mode) {
        if (mode == mode_) return;
        stroke();
        mode_ = mode;
        out_.add(PreparedPicture::Op::line_style, mode == Mode::snapped ? 1 : 0,
                 mode == Mode::snapped ? snapped_width_ : width_);
    }

    // Device positions, kept within the range of Cairo's fixed-point
    // numbers (far outside any picture) so that a wild point cannot put the
    // context in an error state.
    static double within_range(double v) { return std::clamp(v, -kFarAway, kFarAway); }
    double to_x(double x) const {
        return within_range(out_.area.left + x / plot::PlotPicture::kWidthUnits * out_.area.width);
    }
    double to_y(double y) const {
        return within_range(out_.area.top +
                            (plot::PlotPicture::kHeightUnits - y) / plot::PlotPicture::kHeightUnits * out_.area.height);
    }
    static constexpr double kFarAway = 1.0e6;

    // The advance of Latin-1 text at a size of 1, as Cairo lays it out
    // with hinted metrics off: the sum of the glyphs' design advances. Read
    // from the font's metrics table, without loading (and hinting) each
    // glyph's outline as Cairo's text extents would at every size, which
    // was the larger part of the cost of drawing a label.
    double text_advance(std::string_view text) const {
        FT_Pos total = 0;
        for (unsigned char c : text) {
            FT_Fixed advance = 0;
            if (FT_Get_Advance(ft_face_, FT_Get_Char_Index(ft_face_, c), FT_LOAD_NO_SCALE, &advance) == 0)
                total += advance;
        }
        return ft_face_->units_per_EM > 0 ? static_cast<double>(total) / ft_face_->units_per_EM : 0.0;
    }

    // Text bytes are Latin-1 codes; Cairo takes UTF-8.
    static std::string latin1_to_utf8(std::string_view text) {
        std::string out;
        for (unsigned char c : text) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    PreparedPicture& out_;
    FT_Face ft_face_;
    double unit_;
    int color_ = -1;
    double width_ = 0, snapped_width_ = 1;
    Mode mode_ = Mode::unset;
    static constexpr int kSegmentsPerStroke = 200;
    int segments_ = 0;
    static constexpr double kMergeTolerance = 0.05;
    // The run of pending points (see add_smooth_point).
    Point anchor_{0, 0};
    bool pending_ = false;
    Point last_{0, 0};
    double farthest2_ = 0;
    bool bounded_ = false;
    Point lo_{0, 0}, hi_{0, 0}, inside_{0, 0};
    bool continuing_ = false;
    double x_ = 0, y_ = 0;
};

// Whether a line from device row y0 to y1 of the given width, with its
// ends and joins, lies wholly above or wholly below the rows, by more than
// anti-aliasing reaches.
bool outside(const PaintedRows& rows, double y0, double y1, double line_width) {
    if (!rows) return false;
    const double reach = line_width + 2;
    return (y0 < rows->first - reach && y1 < rows->first - reach) ||
           (y0 > rows->end + reach && y1 > rows->end + reach);
}

// How many pixels hinting may round a tiny glyph up beyond two ems from
// its baseline.
constexpr double kTextReach = 4;

// Makes the prepared calls on cr. With rows, a line wholly outside them is
// left out (the path goes on from its end as a new piece, whose round ends
// and joins lie outside too) and so is text, which reaches no further than
// two ems and kTextReach pixels from its baseline; every pixel of the rows
// is as without.
void paint(cairo_t* cr, const PreparedPicture& prepared, bool target_is_black, const PaintedRows& rows) {
    cairo_save(cr);
    // A fresh picture surface is already black: painting it again would
    // write (and first fault in) every page of it, 11 MB at 1920 x 1440,
    // where the lines touch only some of them.
    const plot::Rgb& background = plot::vga_color(prepared.background);
    if (!target_is_black || background.r != 0 || background.g != 0 || background.b != 0) {
        set_palette_color(cr, prepared.background);
        cairo_paint(cr);
    }
    // On pixels, lines are rasterised with Cairo's fast anti-aliasing (a
    // coarser grid of samples): half the drawing time of the default at
    // 1920 x 1440, and side by side at eight times the size the edges look
    // the same. Text keeps its own grey anti-aliasing from the font options.
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE)
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    const PictureArea& area = prepared.area;
    cairo_rectangle(cr, area.left, area.top, area.width, area.height);
    cairo_clip(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // Slight hinting keeps the horizontal strokes of small text (minus
    // signs, the bars of F and 2) on whole rows of pixels; unhinted they
    // blur over two rows at 640 x 480 and visibly soften at 1280 x 960.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double line_width = 0, at_y = 0;
    using Op = PreparedPicture::Op;
    for (const PreparedPicture::Step& step : prepared.steps) {
        switch (step.op) {
            case Op::colour:
                set_palette_color(cr, step.index);
                break;
            case Op::line_style:
                cairo_set_line_cap(cr, step.index == 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
                cairo_set_line_width(cr, step.x);
                line_width = step.x;
                break;
            case Op::move:
                cairo_move_to(cr, step.x, step.y);
                at_y = step.y;
                break;
            case Op::line:
                if (outside(rows, at_y, step.y, line_width))
                    cairo_move_to(cr, step.x, step.y);
                else
                    cairo_line_to(cr, step.x, step.y);
                at_y = step.y;
                break;
            case Op::stroke:
                if (cairo_has_current_point(cr)) cairo_stroke(cr);
                cairo_new_path(cr);
                break;
            case Op::text: {
                const PreparedPicture::Text& text = prepared.texts[static_cast<std::size_t>(step.index)];
                if (!outside(rows, step.y - 2 * text.em, step.y + 2 * text.em, kTextReach)) {
                    cairo_set_font_face(cr, prepared.face);
                    cairo_set_font_matrix(cr, &text.matrix);
                    cairo_move_to(cr, step.x, step.y);
                    cairo_show_text(cr, text.utf8.c_str());
                }
                cairo_new_path(cr);
                break;
            }
        }
    }
    cairo_restore(cr);
}

}  // namespace

struct SmoothRenderer::Font {
    cairo_font_face_t* face = nullptr;
    // The FreeType face Cairo draws from, which lives as long as face.
    FT_Face ft_face = nullptr;
    ~Font() { cairo_font_face_destroy(face); }
};

PictureArea picture_area(int width, int height) {
    PictureArea area;
    area.width = std::min<double>(width, height * plot::PlotPicture::kAspect);
    area.height = area.width / plot::PlotPicture::kAspect;
    area.left = std::floor(0.5 * (width - area.width));
    area.top = std::floor(0.5 * (height - area.height));
    return area;
}

cairo_surface_t* create_picture_surface(int width, int height) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    constexpr size_t kLargePage = size_t{2} << 20;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const size_t mapped = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    // Fresh anonymous memory is zero: the picture starts black.
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    madvise(memory, mapped, MADV_HUGEPAGE);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(memory), CAIRO_FORMAT_RGB24, width, height, stride);
    struct Mapping {
        void* memory;
        size_t bytes;
    };
    static const cairo_user_data_key_t kMappingKey{};
    auto* mapping = new Mapping{memory, mapped};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kMappingKey, mapping, [](void* data) {
            auto* m = static_cast<Mapping*>(data);
            munmap(m->memory, m->bytes);
            delete m;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        munmap(memory, mapped);
        delete mapping;
        return nullptr;
    }
    return surface;
}

SmoothRenderer::SmoothRenderer(FontFinder find_font) : find_font_(std::move(find_font)) {}

SmoothRenderer::~SmoothRenderer() = default;

const SmoothRenderer::Font* SmoothRenderer::font() {
    if (font_tried_) return font_.get();
    font_tried_ = true;
    const std::optional<std::string> path = find_font_ ? find_font_() : std::nullopt;
    if (!path) {
        font_failure_ = msg::kUnableToOpenFontFile(kSmoothFontFile);
        return nullptr;
    }
    // The FreeType face must outlive Cairo's face, which Cairo may keep in
    // its caches: both go with the last reference, through the user data.
    struct FreeTypeFace {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ~FreeTypeFace() {
            if (face != nullptr) FT_Done_Face(face);
            if (library != nullptr) FT_Done_FreeType(library);
        }
    };
    auto freetype = std::make_unique<FreeTypeFace>();
    if (FT_Init_FreeType(&freetype->library) != 0 ||
        FT_New_Face(freetype->library, path->c_str(), 0, &freetype->face) != 0) {
        font_failure_ = msg::kUnableToReadFontFile(path->c_str());
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(freetype->face, 0);
    static const cairo_user_data_key_t kFreeTypeKey{};
    const cairo_status_t status = cairo_font_face_set_user_data(
        face, &kFreeTypeKey, freetype.get(), [](void* data) { delete static_cast<FreeTypeFace*>(data); });
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        font_failure_ = msg::kUnableToReadFontFile(path->c_str());
        return nullptr;
    }
    font_ = std::make_unique<Font>();
    font_->face = face;
    font_->ft_face = freetype.release()->face;
    return font_.get();
}

std::shared_ptr<const PreparedPicture> SmoothRenderer::prepare(const plot::PlotPicture& picture, int width,
                                                               int height) {
    auto prepared = std::make_shared<PreparedPicture>();
    prepared->area = picture_area(width, height);
    prepared->background = picture.background();
    const Font* font = picture.texts().empty() ? nullptr : this->font();
    prepared->face = font ? font->face : nullptr;
    PreparingDevice device(*prepared, font ? font->ft_face : nullptr);
    picture.replay(device);
    device.stroke();
    return prepared;
}

void SmoothRenderer::draw(cairo_t* cr, const plot::PlotPicture& picture, int width, int height,
                          bool target_is_black) {
    paint(cr, *prepare(picture, width, height), target_is_black, std::nullopt);
}

void SmoothRenderer::draw_rows(cairo_t* cr, const PreparedPicture& prepared, int first_row, int end_row) {
    paint(cr, prepared, true, DeviceRows{first_row, end_row});
}

std::vector<std::uint8_t> SmoothRenderer::render_rgb(const plot::PlotPicture& picture, int width, int height) {
    std::vector<std::uint8_t> rgb;
    render_rgb_into(picture, width, height, rgb);
    return rgb;
}

bool SmoothRenderer::render_rgb_into(const plot::PlotPicture& picture, int width, int height,
                                     std::vector<std::uint8_t>& rgb) {
    cairo_surface_t* surface = create_picture_surface(width, height);
    if (surface == nullptr) {
        rgb.clear();
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    draw(cr, picture, width, height, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Every byte is written below; a buffer kept from an earlier picture of
    // this size or larger is neither zeroed nor faulted in again.
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::uint8_t* out = rgb.data();
    for (int row = 0; row < height; ++row) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(row) * stride);
        for (int col = 0; col < width; ++col) {
            const std::uint32_t p = pixels[col];
            *out++ = static_cast<std::uint8_t>(p >> 16);
            *out++ = static_cast<std::uint8_t>(p >> 8);
            *out++ = static_cast<std::uint8_t>(p);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace kelvorin::render
