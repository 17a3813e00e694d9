/*
 * A fixed-size screen with one palette byte per pixel, with a world window that sets the column
 * and row scales. It draws lines from the current point and BDF text in fonts chosen by option
 * strings, and exports the pixels as RGB. move_to and line_to convert window coordinates with
 * to_col and to_row; draw_pixel_line clips, rounds and walks each segment into set_pixel. Fonts
 * are scanned at registration, while their glyphs load on first selection. blank_ records whether
 * anything has been drawn since the last clear.
 */
#include "plot/graphics_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "plot/plot_frame.h"
#include "printer/line_walk.h"
#include "printer/segment_clip.h"

namespace kelvorin::plot {

namespace {

// Size cap passed to MappedFile::open for a font file: 64 << 20 bytes, that is 64 MiB.
constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;

// Reads the digits at text[i..]; returns -1 when there are none.
int read_number(std::string_view text, size_t& i) {
    // -1 means no digits were read, which is distinct from an explicit 0. The first digit replaces
    // it with 0 before accumulating.
    int value = -1;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = (value < 0 ? 0 : value) * 10 + (text[i] - '0');
        // Clamping stops long digit runs from overflowing int; "9999999" yields 100000.
        if (value > 100000) value = 100000;
        ++i;
    }
    return value;
}

// Letters are matched case-insensitively. t'name' sets the typeface, and an unclosed quote takes
// the rest of the text. h or w followed by digits sets height or width, and with no digits it
// stores -1, which best_font ignores. b asks for the nearest font rather than an exact one. Any
// other character is skipped. For example, "t'Fixed'h13B" gives typeface Fixed, height 13 and best
// fit.
FontRequest parse_options(std::string_view text) {
    FontRequest request;
    size_t i = 0;
    while (i < text.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (c == 't' && i + 1 < text.size() && text[i + 1] == '\'') {
            const size_t close = text.find('\'', i + 2);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            request.typeface = std::string(text.substr(i + 2, end - (i + 2)));
            // Steps past the closing quote, or stops at the end when there was none.
            i = end == text.size() ? end : end + 1;
        } else if (c == 'h' || c == 'w') {
            ++i;
            const int value = read_number(text, i);
            (c == 'h' ? request.height : request.width) = value;
        } else if (c == 'b') {
            request.best_fit = true;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            read_number(text, i);  // a bare number carries no option
        } else {
            ++i;
        }
    }
    return request;
}

// static_cast<int>(std::lround(v)): halves away from zero. Done inline for
// the values a clipped line end takes; a call to lround per end point cost
// more than drawing the short segments of a plot.
int round_to_int(double v) {
    // Inside ±2^30 the whole part fits a long long and v minus it is exact. NaN and large values
    // go to lround instead. For example, 2.5 gives whole 2 and fraction 0.5, so 3; -2.5 gives -2
    // and -0.5, so -3.
    constexpr double kExactRange = 1 << 30;
    if (!(v > -kExactRange && v < kExactRange)) return static_cast<int>(std::lround(v));
    long long whole = static_cast<long long>(v);  // toward zero
    const double fraction = v - static_cast<double>(whole);  // exact
    if (fraction >= 0.5) ++whole;
    else if (fraction <= -0.5) --whole;
    return static_cast<int>(whole);
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace


// calloc starts every pixel at palette index 0. The default window makes one window unit equal one
// pixel.
GraphicsScreen::GraphicsScreen() : pixels_(static_cast<std::uint8_t*>(std::calloc(kPixels, 1))) {
    if (!pixels_) throw std::bad_alloc();
    set_window(0, 0, kWidth - 1, kHeight - 1);
}

int GraphicsScreen::set_graphics_mode() {
    // The clear is skipped when no pixel has been set since the last one.
    if (!blank_) std::fill(pixels_.get(), pixels_.get() + kPixels, std::uint8_t{0});
    blank_ = true;
    graphics_mode_ = true;
    color_ = 15;
    set_window(0, 0, kWidth - 1, kHeight - 1);
    cur_x_ = cur_y_ = 0;
    return 1;
}

void GraphicsScreen::set_window(double x_left, double y_bottom, double x_right, double y_top) {
    // A window with zero width or height is ignored, so the old scales stay and no division by
    // zero happens.
    if (x_right == x_left || y_top == y_bottom) return;
    x_left_ = x_left;
    y_top_ = y_top;
    // Each scale maps the window's span onto kWidth-1 columns or kHeight-1 rows, so the window's
    // edges land on the first and last pixels.
    col_scale_ = (kWidth - 1) / (x_right - x_left);
    row_scale_ = (kHeight - 1) / (y_top - y_bottom);
}

void GraphicsScreen::move_to(double x, double y) {
    cur_x_ = x;
    cur_y_ = y;
}

void GraphicsScreen::line_to(double x, double y) {
    // The current point moves to the end, so successive line_to calls draw a connected polyline.
    draw_pixel_line(to_col(cur_x_), to_row(cur_y_), to_col(x), to_row(y));
    cur_x_ = x;
    cur_y_ = y;
}

void GraphicsScreen::set_pixel(int col, int row) {
    // Pixels off the screen are dropped silently. Any pixel written on the screen marks it as not
    // blank.
    if (col < 0 || row < 0 || col >= kWidth || row >= kHeight) return;
    pixels_[static_cast<size_t>(row * kWidth + col)] = color_;
    blank_ = false;
}

void GraphicsScreen::draw_pixel_line(double c0, double r0, double c1, double r1) {
    // Liang-Barsky clipping against the pixel rectangle (with half a pixel of
    // rounding room), so far-away end points cost nothing.
    const double lo_c = -0.5, hi_c = kWidth - 0.5, lo_r = -0.5, hi_r = kHeight - 0.5;
    // A segment with a NaN or infinite end is not drawn at all.
    if (!std::isfinite(c0) || !std::isfinite(r0) || !std::isfinite(c1) || !std::isfinite(r1)) return;
    double t0 = 0, t1 = 1;
    const double dc = c1 - c0, dr = r1 - r0;
    auto inside = [&](double c, double r) { return c >= lo_c && c <= hi_c && r >= lo_r && r <= hi_r; };
    // With both ends inside, clipping would leave t0 = 0 and t1 = 1: most
    // plot segments are short and on the screen, so that work is skipped.
    if ((!inside(c0, r0) || !inside(c1, r1)) && !clip_to_box(c0, r0, dc, dr, lo_c, hi_c, lo_r, hi_r, t0, t1))
        return;
    // The clipped ends are rounded half away from zero. walk_line then visits every pixel between
    // them, breaking ties toward the end point.
    const int x0 = round_to_int(c0 + t0 * dc), y0 = round_to_int(r0 + t0 * dr);
    const int x1 = round_to_int(c0 + t1 * dc), y1 = round_to_int(r0 + t1 * dr);
    walk_line(x0, y0, x1, y1, LineTies::toward_end, [this](int col, int row) { set_pixel(col, row); });
}

int GraphicsScreen::register_fonts(const std::string& path) {
    std::optional<MappedFile> file = MappedFile::open(path, kMaxFontFileBytes);
    // A file that fails to open or map yields no fonts.
    if (!file) return 0;
    // The glyphs are read when a font is first selected; the file stays
    // mapped until then.
    const int count = add_fonts(file->text());
    // The mapping is kept only when it produced fonts, since their glyphs are read from this text
    // later.
    if (count > 0) mapped_font_files_.push_back(std::move(*file));
    return count;
}

int GraphicsScreen::register_font_data(std::string bdf_text) {
    // The text is held on the heap so its address stays the same when font_texts_ grows, because
    // the fonts read from it later.
    auto text = std::make_unique<std::string>(std::move(bdf_text));
    const int count = add_fonts(*text);
    if (count > 0) font_texts_.push_back(std::move(text));
    return count;
}

int GraphicsScreen::add_fonts(std::string_view bdf_text) {
    std::vector<BdfFont> fonts = scan_bdf_collection(bdf_text);
    const int count = static_cast<int>(fonts.size());
    fonts_.reserve(fonts_.size() + fonts.size());
    for (auto& font : fonts) fonts_.push_back(std::move(font));
    // broken_ runs parallel to fonts_, and each new font starts as not broken.
    broken_.resize(fonts_.size(), false);
    return count;
}

int GraphicsScreen::select_font(std::string_view options) {
    const FontRequest request = parse_options(options);
    // Each failed glyph load marks that font broken, and the search is run again. The loop ends
    // because the fonts are finite; when none are left it returns -1 and current_font_ is left
    // unchanged.
    for (;;) {
        const int best = best_font(request);
        if (best < 0) return -1;
        if (load_bdf_glyphs(fonts_[static_cast<size_t>(best)])) {
            current_font_ = best;
            return best;
        }
        broken_[static_cast<size_t>(best)] = true;  // damaged glyphs: never chosen again
    }
}

int GraphicsScreen::best_font(const FontRequest& request) const {
    int best = -1;
    double best_distance = 0;
    for (int i = 0; i < static_cast<int>(fonts_.size()); ++i) {
        const BdfFont& font = fonts_[static_cast<size_t>(i)];
        if (broken_[static_cast<size_t>(i)]) continue;
        if (!request.typeface.empty() && !same_name(font.family, request.typeface)) continue;
        // BDF AVERAGE_WIDTH is in tenths of a pixel, so 70 means 7.0 pixels.
        const double width = font.average_width / 10.0;
        // distance is |pixel_size − h| + |width − w|, counting only the options that were given.
        double distance = 0;
        if (request.height >= 0) distance += std::fabs(font.pixel_size - request.height);
        if (request.width >= 0) distance += std::fabs(width - request.width);
        // Without b, a font must match height exactly and its rounded width exactly, or it is
        // skipped.
        if (!request.best_fit) {
            const bool exact = (request.height < 0 || font.pixel_size == request.height) &&
                               (request.width < 0 || std::lround(width) == request.width);
            if (!exact) continue;
        }
        // With b, a request of h12 w8 scores a 12-pixel font of width 7.0 at 1 and a 14-pixel font
        // of width 8.0 at 2, so the first is chosen. The strict < keeps the earliest font on ties.
        if (best < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

const BdfFont* GraphicsScreen::current_font() const {
    return current_font_ < 0 ? nullptr : &fonts_[static_cast<size_t>(current_font_)];
}

int GraphicsScreen::text_width_pixels(std::string_view text) const {
    const BdfFont* font = current_font();
    if (font == nullptr) return 0;
    int width = 0;
    for (unsigned char c : text)
        if (const BdfGlyph* g = font->glyph(c)) width += g->advance;
    return width;
}

void GraphicsScreen::out_text(std::string_view text) {
    const BdfFont* font = current_font();
    if (font == nullptr) return;
    // The pen starts at the current point's rounded column, and that point's row is taken as the
    // top of the text.
    int pen = static_cast<int>(std::lround(to_col(cur_x_)));
    const int top = static_cast<int>(std::lround(to_row(cur_y_)));
    // Glyph rows are placed from the baseline, which lies ascent rows below the top.
    const int baseline = top + font->ascent;
    for (unsigned char c : text) {
        const BdfGlyph* g = font->glyph(c);
        if (!g) continue;
        // A glyph's bottom sits y_offset rows above the baseline, which makes this its top row.
        // With baseline 20, y_offset -2 and height 10, rows 12 to 21 are drawn.
        const int first_row = baseline - g->y_offset - g->height;
        for (int r = 0; r < g->height; ++r)
            for (int col = 0; col < g->width; ++col)
                if (g->dot(col, r)) set_pixel(pen + g->x_offset + col, first_row + r);
        pen += g->advance;
    }
    // The final pen column is converted back to window x, so the next out_text call continues
    // after this text.
    cur_x_ = x_left_ + pen / col_scale_;
}

// Width is estimated from the character count times kCharWidth, not from the font, and titles
// count 1.5 times. gap moves the text away from the anchor. For example, a title "AB" centred at x
// gets width 3·kCharWidth and left edge x − 1.5·kCharWidth.
TextCorner classic_text_corner(std::string_view text, TextRole role, const TextAnchor& anchor) {
    constexpr double kTitleWidthFactor = 1.5;
    const double characters = static_cast<double>(text.size());
    const double width = role == TextRole::title ? kTitleWidthFactor * characters * kCharWidth : characters * kCharWidth;
    TextCorner corner;
    switch (anchor.across) {
        case AlignAcross::left: corner.left = anchor.x + anchor.gap; break;
        case AlignAcross::centre: corner.left = anchor.x - 0.5 * width; break;
        case AlignAcross::right: corner.left = anchor.x - anchor.gap - width; break;
    }
    switch (anchor.down) {
        case AlignDown::top: corner.top = anchor.y - anchor.gap; break;
        case AlignDown::middle: corner.top = anchor.y + 0.5 * kCharHeight; break;
        case AlignDown::bottom: corner.top = anchor.y + kCharHeight + anchor.gap; break;
    }
    // Titles drop half a character height, since top decreases as y runs upwards.
    if (role == TextRole::title) corner.top -= 0.5 * kCharHeight;
    return corner;
}

bool GraphicsScreen::select_role_font(TextRole role) {
    return select_font(role == TextRole::title ? kTitleFontOptions : kLabelFontOptions) >= 0;
}

std::optional<TextBox> GraphicsScreen::text_box(std::string_view text, TextRole role, const TextAnchor& anchor) {
    if (!select_role_font(role)) return std::nullopt;
    const BdfFont& font = *current_font();
    // One screen pixel in plot units, across and down.
    const double unit_x = 1.0 / (to_col(1.0) - to_col(0.0));
    const double unit_y = 1.0 / (to_row(0.0) - to_row(1.0));
    const TextCorner corner = classic_text_corner(text, role, anchor);
    TextBox box;
    box.left = corner.left;
    box.top = corner.top;
    // The corner comes from the character-count estimate, but the width is measured from the glyph
    // advances, so the two can disagree.
    box.width = text_width_pixels(text) * unit_x;
    box.height = (font.ascent + font.descent) * unit_y;
    box.ascent = font.ascent * unit_y;
    box.em = font.pixel_size * unit_y;
    return box;
}

// The box is ignored. The corner is worked out again exactly as text_box does it, so drawn text
// and measured text start at the same place.
void GraphicsScreen::text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox&) {
    if (!select_role_font(role)) return;
    const TextCorner corner = classic_text_corner(text, role, anchor);
    move_to(corner.left, corner.top);
    out_text(text);
}

void GraphicsScreen::to_rgb(std::vector<std::uint8_t>& rgb) const {
    // Three bytes per pixel in pixel order, with each palette index mapped through vga_color.
    rgb.resize(kPixels * 3);
    for (size_t i = 0; i < kPixels; ++i) {
        const Rgb& c = vga_color(pixels_[i]);
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
}

std::vector<std::uint8_t> GraphicsScreen::to_rgb() const {
    std::vector<std::uint8_t> rgb;
    to_rgb(rgb);
    return rgb;
}

}  // namespace kelvorin::plot
