#include "render/smooth_renderer.h"

#include <cairo.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/large_buffers.h"
#include "core/worker_pool.h"
#include "plot/graphics_screen.h"
#include "render/picture_deflate.h"

namespace kelvorin::render {

namespace {

// The graphics screen's width in pixels: one of its pixels is the unit that
// line widths are measured in.
constexpr double kScreenColumns = plot::GraphicsScreen::kWidth;

// The width of a line of the given weight, in screen pixels: thin for the
// grid (weight 1), a little heavier for axes and curves (weight 3).
double line_width_in_screen_pixels(int weight) { return std::clamp(0.55 + 0.4 * weight, 0.8, 4.0); }

void set_rgb(cairo_t* cr, const plot::Rgb& c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Device rows a drawing is painted on: all, or [first, end).
using PaintedRows = std::optional<DeviceRows>;

}  // namespace

// The Cairo calls that draw a picture at one size, in order, so that the
// picture can be painted more than once (a band of rows at a time) with the
// curve merging and line snapping done only once.
struct PreparedPicture {
    enum class Op : std::uint8_t { colour, line_style, move, line, stroke, text, box_corner, box };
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
    // The picture's units over the area, and its colours.
    plot::PictureGeometry geometry;
    const plot::Palette* palette = &plot::Palette::of(plot::Theme::classic);
    cairo_font_face_t* face = nullptr;
    std::vector<Step, LargeBufferAllocator<Step>> steps;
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
    // font draws out's face, or both are null.
    PreparingDevice(PreparedPicture& out, SmoothFont* font)
        : out_(out),
          font_(font),
          unit_(out.geometry.fitted ? out.geometry.line_unit * out.area.width / out.geometry.width
                                    : out.area.width / kScreenColumns) {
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
        const double em = box.em / out_.geometry.height * out_.area.height;
        const double box_width = box.width / out_.geometry.width * out_.area.width;
        const double advance = font_->advance(text) * em;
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

    // The legend's box: filled with the background over what lies under it,
    // framed in the current colour by a thin line.
    void box(double left, double bottom, double right, double top) override {
        stroke();
        out_.add(PreparedPicture::Op::box_corner, 0, to_x(left), to_y(top));
        out_.add(PreparedPicture::Op::box, 0, to_x(right), to_y(bottom));
        mode_ = Mode::unset;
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
    // cost goes by the piece, so merging them halves the drawing of such
    // curves; the lines move by at most a twentieth of a pixel, which at
    // eight times the size shows no difference.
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
        return within_range(out_.area.left + x / out_.geometry.width * out_.area.width);
    }
    double to_y(double y) const {
        return within_range(out_.area.top + (out_.geometry.height - y) / out_.geometry.height * out_.area.height);
    }
    static constexpr double kFarAway = 1.0e6;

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
    SmoothFont* font_;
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

// A band of rows painted on a surface of the whole picture's size, for
// bands drawn side by side (see SmoothRenderer::Bands).
struct BandPainting {
    DeviceRows rows;
    // Set by paint: the rows it may have written, beyond the band too.
    DeviceRows touched{0, 0};
    void touch(double y0, double y1, double reach) {
        const int low = static_cast<int>(std::floor(std::min(y0, y1) - reach));
        const int high = static_cast<int>(std::ceil(std::max(y0, y1) + reach)) + 1;
        if (touched.end <= touched.first) {
            touched = {low, high};
        } else {
            touched.first = std::min(touched.first, low);
            touched.end = std::max(touched.end, high);
        }
    }
};

// Clips cr to the picture's area and, for the straight lines of a band, to
// the band's rows: those lines are boxes of pixels, which a clip cuts
// without changing any pixel inside it.
void clip_to(cairo_t* cr, const PictureArea& area, const BandPainting* band, bool straight) {
    cairo_reset_clip(cr);
    cairo_rectangle(cr, area.left, area.top, area.width, area.height);
    cairo_clip(cr);
    if (band != nullptr && straight) {
        cairo_rectangle(cr, area.left - 1, band->rows.first, area.width + 2, band->rows.end - band->rows.first);
        cairo_clip(cr);
    }
}

// Makes the prepared calls on cr. With rows, a line wholly outside them is
// left out (the path goes on from its end as a new piece, whose round ends
// and joins lie outside too) and so is text, which reaches no further than
// two ems and kTextReach pixels from its baseline; every pixel of the rows
// is as without.
// With a band, lines and text outside its rows are left out the same way,
// and the straight lines are clipped to them; the curves are not clipped:
// Cairo cuts a curve's outline at a clip's edge by splitting its edges
// where they cross, which moves a pixel's shade now and then, anywhere
// along the curve. A curve piece that is drawn is drawn whole, as in the
// whole picture, and the rows it reaches are noted in band->touched.
void paint(cairo_t* cr, const PreparedPicture& prepared, bool target_is_black, const PaintedRows& rows,
           BandPainting* band = nullptr) {
    cairo_save(cr);
    const PaintedRows culled = band != nullptr ? PaintedRows(band->rows) : rows;
    const PictureArea& area = prepared.area;
    // A fresh picture surface is already black: painting it again would
    // write (and first fault in) every page of it, 11 MB at 1920 x 1440,
    // where the lines touch only some of them.
    const plot::Rgb& background = prepared.palette->background();
    if (!target_is_black || background.r != 0 || background.g != 0 || background.b != 0) {
        if (band != nullptr) {
            cairo_rectangle(cr, 0, band->rows.first, kLargestSide, band->rows.end - band->rows.first);
            cairo_clip(cr);
        }
        set_rgb(cr, background);
        cairo_paint(cr);
    }
    // On pixels, lines are rasterised with Cairo's fast anti-aliasing (a
    // coarser grid of samples): half the drawing time of the default at
    // 1920 x 1440, and side by side at eight times the size the edges look
    // the same. Text keeps its own grey anti-aliasing from the font options.
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE)
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
    clip_to(cr, area, nullptr, false);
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
    double line_width = 0, at_y = 0, corner_x = 0, corner_y = 0;
    int colour = 15;
    bool straight = false;
    using Op = PreparedPicture::Op;
    for (const PreparedPicture::Step& step : prepared.steps) {
        switch (step.op) {
            case Op::colour:
                colour = step.index;
                set_rgb(cr, prepared.palette->color(colour));
                break;
            case Op::box_corner:
                corner_x = step.x;
                corner_y = step.y;
                break;
            case Op::box: {
                const double x = std::round(corner_x), y = std::round(corner_y);
                const double w = std::round(step.x) - x, h = std::round(step.y) - y;
                if (!outside(culled, y, y + h, 2)) {
                    cairo_rectangle(cr, x, y, w, h);
                    set_rgb(cr, background);
                    cairo_fill(cr);
                    cairo_set_line_width(cr, 1);
                    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
                    set_rgb(cr, prepared.palette->color(colour));
                    cairo_stroke(cr);
                    cairo_set_line_width(cr, line_width);
                    if (band != nullptr) band->touch(y, y + h, 2);
                }
                cairo_new_path(cr);
                break;
            }
            case Op::line_style:
                cairo_set_line_cap(cr, step.index == 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
                cairo_set_line_width(cr, step.x);
                line_width = step.x;
                if (band != nullptr && straight != (step.index == 1)) clip_to(cr, area, band, step.index == 1);
                straight = step.index == 1;
                break;
            case Op::move:
                cairo_move_to(cr, step.x, step.y);
                at_y = step.y;
                break;
            case Op::line:
                if (outside(culled, at_y, step.y, line_width)) {
                    cairo_move_to(cr, step.x, step.y);
                } else {
                    cairo_line_to(cr, step.x, step.y);
                    if (band != nullptr && !straight) band->touch(at_y, step.y, line_width + 2);
                }
                at_y = step.y;
                break;
            case Op::stroke:
                if (cairo_has_current_point(cr)) cairo_stroke(cr);
                cairo_new_path(cr);
                break;
            case Op::text: {
                const PreparedPicture::Text& text = prepared.texts[static_cast<std::size_t>(step.index)];
                if (!outside(culled, step.y - 2 * text.em, step.y + 2 * text.em, kTextReach)) {
                    cairo_set_font_face(cr, prepared.face);
                    cairo_set_font_matrix(cr, &text.matrix);
                    cairo_move_to(cr, step.x, step.y);
                    cairo_show_text(cr, text.utf8.c_str());
                    if (band != nullptr) band->touch(step.y - 2 * text.em, step.y + 2 * text.em, kTextReach + 2);
                }
                cairo_new_path(cr);
                break;
            }
        }
    }
    if (band != nullptr) band->touch(band->rows.first, band->rows.end, 0);
    cairo_restore(cr);
}

}  // namespace

PictureArea picture_area(int width, int height, double aspect) {
    PictureArea area;
    if (!(aspect > 0)) aspect = plot::PlotPicture::kAspect;
    area.width = std::min<double>(width, height * aspect);
    area.height = std::min<double>(height, area.width / aspect);
    area.left = std::floor(0.5 * (width - area.width));
    area.top = std::floor(0.5 * (height - area.height));
    return area;
}

cairo_surface_t* create_picture_surface(int width, int height, bool large_pages) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    constexpr size_t kLargePage = size_t{2} << 20;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const size_t mapped = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    // Fresh anonymous memory is zero: the picture starts black.
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    if (large_pages) madvise(memory, mapped, MADV_HUGEPAGE);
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

// A picture drawn a band of rows at a time, the bands side by side, each
// on a surface of its own of the whole picture's size of which only the
// band's rows are kept (see BandPainting). Only the rows a band touched
// are cleared for the next picture, and only pages written are ever
// faulted in.
// Bands per thread: more bands than threads share the work evenly when a
// thread is held up by other programs.
constexpr int kBandsPerThread = 4;
// No band is made shorter than this many rows: its pass over the
// picture's calls would cost more than drawing it.
constexpr int kShortestBand = 48;

struct SmoothRenderer::Bands {
    struct Band {
        DeviceRows rows;             // the picture's rows the band gives
        DeviceRows dirty{0, 0};      // rows drawn on since the surface was cleared
        cairo_surface_t* surface = nullptr;
    };
    int width = 0, height = 0;
    std::vector<Band> bands;
    PreparedPicture prepared;

    Bands() = default;
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;
    ~Bands() {
        for (Band& band : bands) cairo_surface_destroy(band.surface);
    }

    // Surfaces for parts bands of a width x height picture; false when one
    // cannot be made.
    bool make(int new_width, int new_height, int parts) {
        width = new_width, height = new_height;
        for (Band& band : bands) cairo_surface_destroy(band.surface);
        bands.assign(static_cast<std::size_t>(parts), Band{});
        for (int k = 0; k < parts; ++k) {
            Band& band = bands[static_cast<std::size_t>(k)];
            band.rows.first = static_cast<int>(static_cast<long long>(height) * k / parts);
            band.rows.end = static_cast<int>(static_cast<long long>(height) * (k + 1) / parts);
            // Only the pages of the band's rows are ever written: ordinary
            // pages, as few as that takes, rather than large ones that
            // would each be cleared and kept whole.
            band.surface = create_picture_surface(width, height, false);
            if (band.surface == nullptr) {
                bands.clear();
                width = height = 0;
                return false;
            }
        }
        return true;
    }
};

SmoothRenderer::SmoothRenderer(FontFinder find_font) : font_(std::move(find_font)) {}

SmoothRenderer::~SmoothRenderer() = default;

std::shared_ptr<const PreparedPicture> SmoothRenderer::prepare(const plot::PlotPicture& picture, int width,
                                                               int height) {
    auto prepared = std::make_shared<PreparedPicture>();
    prepare_into(*prepared, picture, width, height);
    return prepared;
}

void SmoothRenderer::prepare_into(PreparedPicture& prepared, const plot::PlotPicture& picture, int width,
                                  int height) {
    prepared.steps.clear();
    // Room for what a picture usually needs, in one allocation: at most two
    // steps for each of its steps (a straight line is a move and a line)
    // and a few strokes.
    prepared.steps.reserve(2 * picture.steps().size() + 64);
    prepared.texts.clear();
    prepared.geometry = picture.geometry();
    prepared.palette = &plot::Palette::of(prepared.geometry.theme);
    // A fitted picture was laid out for this target and covers all of it.
    prepared.area = prepared.geometry.fitted ? PictureArea{0, 0, static_cast<double>(width), static_cast<double>(height)}
                                             : picture_area(width, height, prepared.geometry.aspect());
    prepared.face = picture.texts().empty() ? nullptr : font_.face();
    PreparingDevice device(prepared, prepared.face ? &font_ : nullptr);
    picture.replay(device);
    device.stroke();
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
    if (workers_ != nullptr && render_bands(picture, width, height, rgb)) return true;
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
    cairo_rows_to_rgb(data, stride, width, height, rgb.data(), rgb.size());
    cairo_surface_destroy(surface);
    return true;
}

bool SmoothRenderer::render_bands(const plot::PlotPicture& picture, int width, int height,
                                  std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return false;
    const int threads = workers_->threads();
    const int parts = threads == 1 ? 1 : std::clamp(threads * kBandsPerThread, 1, std::max(1, height / kShortestBand));
    if (!bands_) bands_ = std::make_unique<Bands>();
    if ((bands_->width != width || bands_->height != height || bands_->bands.size() != static_cast<std::size_t>(parts)) &&
        !bands_->make(width, height, parts))
        return false;
    // The calls are prepared into the lists kept from the last picture.
    prepare_into(bands_->prepared, picture, width, height);
    const PreparedPicture* prepared = &bands_->prepared;
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::atomic<bool> drawn{true};
    workers_->run(parts, [&](int part) {
        Bands::Band& band = bands_->bands[static_cast<std::size_t>(part)];
        unsigned char* data = cairo_image_surface_get_data(band.surface);
        const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(band.surface));
        const int dirty_first = std::max(0, band.dirty.first), dirty_end = std::min(height, band.dirty.end);
        if (dirty_end > dirty_first) {
            // Back to black where the last picture drew: the pages stay.
            std::memset(data + static_cast<std::size_t>(dirty_first) * stride, 0,
                        static_cast<std::size_t>(dirty_end - dirty_first) * stride);
            cairo_surface_mark_dirty(band.surface);
        }
        BandPainting painting{band.rows};
        cairo_t* cr = cairo_create(band.surface);
        paint(cr, *prepared, true, std::nullopt, &painting);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) drawn = false;
        cairo_destroy(cr);
        cairo_surface_flush(band.surface);
        band.dirty = painting.touched;
        // The band writes its own rows only: the rows after them are another
        // band's, written at the same time.
        const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
        const int rows = band.rows.end - band.rows.first;
        cairo_rows_to_rgb(data + static_cast<std::size_t>(band.rows.first) * stride, static_cast<int>(stride), width,
                          rows, rgb.data() + static_cast<std::size_t>(band.rows.first) * row_bytes,
                          static_cast<std::size_t>(rows) * row_bytes);
    });
    if (!drawn) rgb.clear();
    return drawn;
}

}  // namespace kelvorin::render
