// GraphicsScreen: what stands in for the VGA graphics screen. A 640 x 480
// framebuffer of 16 palette colours (the standard VGA palette), the window of
// 140 x 100 plot units over the whole screen with y growing upwards, a
// current position and colour, one-pixel lines clipped silently at the
// screen edge, bitmap fonts registered from a BDF collection and chosen by
// option strings ("t'helv'h12w8b"), and graphics text drawn with its upper
// left corner at the current position. to_rgb() gives the picture.
//
// As a PictureDevice it is the classic screen a plot is replayed to: line
// weights do not show (every line is one pixel), labels and titles are
// written in their own bitmap fonts where classic_text_corner puts them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mapped_file.h"
#include "plot/bdf_font.h"
#include "plot/palette.h"
#include "plot/picture_device.h"

namespace kelvorin::plot {

// A font request parsed from an option string.
struct FontRequest {
    std::string typeface;
    int height = -1;
    int width = -1;
    bool best_fit = false;
};

// The fonts of tick labels and of the title.
inline constexpr char kLabelFontOptions[] = "t'helv'h12w8b";
inline constexpr char kTitleFontOptions[] = "t'helv'22w12b";

// Where the screen writes a text, its upper left corner in plot units. The
// screen places text by the nominal size of its characters (kCharWidth
// across, kCharHeight down; a title's are half as wide again), so a label
// sits the same whatever the font's own widths, and a title hangs half a
// character below the top of its anchor.
struct TextCorner {
    double left = 0, top = 0;
};
TextCorner classic_text_corner(std::string_view text, TextRole role, const TextAnchor& anchor);


class GraphicsScreen : public PictureDevice {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    GraphicsScreen();

    // Enters the graphics mode: every pixel black, colour 15, position (0, 0),
    // the whole screen as the window. Returns 1 (a mode is always there).
    int set_graphics_mode();
    // Back to the text mode: the framebuffer keeps the last picture.
    void set_text_mode() { graphics_mode_ = false; }
    bool in_graphics_mode() const { return graphics_mode_; }

    // The window: x_left..x_right over the columns, y_bottom..y_top over the
    // rows with y growing upwards.
    void set_window(double x_left, double y_bottom, double x_right, double y_top);

    void set_color(int index) override { color_ = static_cast<std::uint8_t>(index & 15); }
    int color() const { return color_; }
    // Every line is one pixel wide.
    void set_line_weight(int) override {}
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    // Writes the text in its role's font at classic_text_corner; nothing
    // when that font cannot be had.
    void text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox& screen_box) override;
    double current_x() const { return cur_x_; }
    double current_y() const { return cur_y_; }

    // Registers every font of a BDF collection file; the number registered,
    // 0 or less on failure (file missing, unreadable or holding no font).
    int register_fonts(const std::string& path);
    int register_font_data(std::string bdf_text);
    int font_count() const { return static_cast<int>(fonts_.size()); }

    // Selects a font by option string: t'name' typeface, hN height and wN
    // width in pixels, b best fit; a number without a letter carries no
    // option. Returns the font's index, negative on failure.
    int select_font(std::string_view options);
    const BdfFont* current_font() const;
    // Selects the font of labels or of titles; false when there is none.
    bool select_role_font(TextRole role);
    // The box the text gets on this screen at its anchor, in its role's
    // font (which is left selected); nothing when that font cannot be had.
    std::optional<TextBox> text_box(std::string_view text, TextRole role, const TextAnchor& anchor);

    // Draws text in the current font and colour, its upper left corner at the
    // current position, which then moves to the right end of the text.
    void out_text(std::string_view text);
    // Width of the text in pixels in the current font.
    int text_width_pixels(std::string_view text) const;

    std::uint8_t pixel(int col, int row) const { return pixels_[static_cast<size_t>(row * kWidth + col)]; }
    // The palette index of every pixel, rows top to bottom.
    const std::uint8_t* indices() const { return pixels_.get(); }
    void set_pixel(int col, int row);
    // The picture as 8-bit RGB, rows top to bottom.
    std::vector<std::uint8_t> to_rgb() const;
    void to_rgb(std::vector<std::uint8_t>& rgb) const;

    // Window position to pixel (not clipped, rounded to the nearest pixel).
    double to_col(double x) const { return (x - x_left_) * col_scale_; }
    double to_row(double y) const { return (y_top_ - y) * row_scale_; }

private:
    // Adds the fonts of a BDF collection text that outlives them; their number.
    int add_fonts(std::string_view bdf_text);
    int best_font(const FontRequest& request) const;
    void draw_pixel_line(double c0, double r0, double c1, double r1);

    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    static constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
    // Zeroed by calloc, which for a block this size gets fresh zero pages
    // instead of clearing them; blank_ tells that no pixel has been set since
    // the last clearing, so entering the graphics mode need not clear again.
    std::unique_ptr<std::uint8_t[], FreeBytes> pixels_;
    bool blank_ = true;
    // The texts that registered fonts read their glyphs from.
    std::vector<std::unique_ptr<std::string>> font_texts_;
    std::vector<MappedFile> mapped_font_files_;
    std::vector<BdfFont> fonts_;
    std::vector<bool> broken_;
    int current_font_ = -1;
    bool graphics_mode_ = false;
    std::uint8_t color_ = 15;
    double cur_x_ = 0, cur_y_ = 0;
    double x_left_ = 0, y_top_ = 0;
    double col_scale_ = 1, row_scale_ = 1;
};

}  // namespace kelvorin::plot
