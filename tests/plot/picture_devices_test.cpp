// The classic screen and the printed page as peer devices of a recorded
// plot: lines, curves and anchored text replayed to each.
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "../printer/printer_test_support.h"
#include "core/messages.h"
#include "plot/graphics_screen.h"
#include "plot/page_device.h"
#include "plot/plot_curves.h"
#include "plot/plot_picture.h"
#include "plot_test_support.h"

namespace kelvorin::plot {
namespace {

// Serves one soft-font file from memory.
FontFileOpener serve(std::string bytes) {
    // The bytes are captured by value; each call opens a fresh temporary file, writes them, and
    // rewinds it so reading starts at the first byte, whatever name is asked for.
    return [bytes](const std::string&) -> std::FILE* {
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        return f;
    };
}

// Counts every non-zero pixel over the whole kWidth by kHeight screen, so a test can check that
// nothing was drawn outside the expected shape.
int screen_pixels(const GraphicsScreen& screen) {
    int n = 0;
    for (int r = 0; r < GraphicsScreen::kHeight; ++r)
        for (int c = 0; c < GraphicsScreen::kWidth; ++c) n += screen.pixel(c, r) != 0;
    return n;
}

// Gives the screen tests graphics mode and a 140 by 100 unit window, the same plot area the page
// tests map onto their canvas.
class ScreenDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.set_graphics_mode();
        screen.set_window(0, 0, 140, 100);
    }
    PlotSettings settings;
    GraphicsScreen screen;
};

// One recorded picture is replayed to two devices, and each is expected to show the line weight
// differently.
TEST(PictureDevices, OneRecordingDrawsTheScreenAndThePageEachInItsOwnWay) {
    PlotPicture picture;
    picture.set_color(5);
    picture.set_line_weight(3);
    picture.move_to(10, 50);
    picture.line_to(130, 50);

    GraphicsScreen screen;
    screen.set_graphics_mode();
    screen.set_window(0, 0, 140, 100);
    picture.replay(screen);
    // One pixel wide on the screen, in the colour asked for.
    EXPECT_EQ(screen_pixels(screen), std::lround(screen.to_col(130)) - std::lround(screen.to_col(10)) + 1);
    // Column 320 lies between the ends, on the row for y = 50, and holds colour index 5.
    EXPECT_EQ(screen.pixel(320, static_cast<int>(std::lround(screen.to_row(50)))), 5);

    RasterCanvas canvas;
    // A 280 by 200 dot page under a 140 by 100 unit window gives two dots per unit.
    ASSERT_TRUE(canvas.begin_page(280, 200, 1));
    canvas.set_window(0, 140, 0, 100);
    SoftFontSet fonts;
    MessageLog messages;
    PageDevice page(canvas, fonts, serve(""), messages);
    picture.replay(page);
    // Three dots wide on the page, from 20 to 260.
    EXPECT_EQ(test::black_dots(canvas), 3 * 241);
    // The picture has no text, and the page stays usable even though its font file is empty.
    EXPECT_FALSE(page.abandoned());
}

TEST(PictureDevices, PageTextLiesAgainstItsAnchorOnTheSideItsAlignmentSays) {
    // A 4-dot font whose "0" is a 2 x 4 block: "00" is 4 dots across and down.
    const std::string font =
        test::FontFile().font(8, 16).glyph('0', 0, 3, 2, 4, 8, {0xC0, 0xC0, 0xC0, 0xC0}).bytes();
    struct Case {
        AlignAcross across;
        AlignDown down;
        // The expected box is given by its top-left dot; right and bottom follow as left + 3 and
        // top + 3.
        int left, top;  // the first column and row of the text's dots
    } cases[] = {
        {AlignAcross::centre, AlignDown::top, 18, 13},    // hangs 2 below (20, 10)
        {AlignAcross::right, AlignDown::middle, 14, 9},   // ends 2 left of it, level with it
        {AlignAcross::left, AlignDown::bottom, 22, 5},    // starts 2 right of it, stands 2 above
    };
    for (const Case& c : cases) {
        RasterCanvas canvas;
        ASSERT_TRUE(canvas.begin_page(40, 20, 1));
        // One dot per unit, with rows counted down from the top, so the anchor (20, 10) sits at
        // column 20.
        canvas.set_window(0, 40, 0, 20);  // one dot a unit, row 20 - y
        SoftFontSet fonts;
        MessageLog messages;
        PageDevice page(canvas, fonts, serve(font), messages);
        page.set_part(PicturePart::axes);
        // The last anchor field is the 2-unit gap the case comments refer to; across, "centre"
        // puts the 4-dot text at 20 - 2 = 18, "right" ends it at column 17 (two short of 20), and
        // "left" starts it at 22.
        page.text("00", TextRole::label, TextAnchor{20, 10, c.across, c.down, 2}, TextBox{});
        // The font's 4-dot height comes through unscaled at one dot per unit.
        EXPECT_DOUBLE_EQ(page.text_height(), 4.0);
        int left = 40, right = -1, top = 20, bottom = -1;
        // Scans every bit of the page: byte col / 8 of the row, with its most significant bit as
        // the leftmost dot, tracking the outermost set dots.
        for (int r = 0; r < 20; ++r)
            for (int col = 0; col < 40; ++col)
                if (canvas.row_address(r)[col / 8] & (0x80 >> (col % 8))) {
                    left = std::min(left, col), right = std::max(right, col);
                    top = std::min(top, r), bottom = std::max(bottom, r);
                }
        EXPECT_EQ(left, c.left) << static_cast<int>(c.across);
        // "00" is two 2-dot glyphs side by side, so the box is exactly 4 dots wide and 4 tall.
        EXPECT_EQ(right, c.left + 3);
        EXPECT_EQ(top, c.top) << static_cast<int>(c.down);
        EXPECT_EQ(bottom, c.top + 3);
    }
}

TEST(PictureDevices, DamagedSoftFontsAbandonThePageAtItsFirstText) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(280, 200, 1));
    canvas.set_window(0, 140, 0, 100);
    SoftFontSet fonts;
    MessageLog messages;
    // A one-byte file does not begin with an escape, which the message below reports as the font's
    // first defect.
    PageDevice page(canvas, fonts, serve("x"), messages);
    page.set_line_weight(1);
    page.text("12", TextRole::label, TextAnchor{}, TextBox{});
    EXPECT_TRUE(page.abandoned());
    EXPECT_EQ(messages.line(1), "First character of command is not ESC");
    // After abandonment every later call is ignored: this line, the colour change and the second
    // text leave the page blank.
    page.move_to(0, 50);
    page.line_to(140, 50);
    page.set_color(3);
    page.text("12", TextRole::label, TextAnchor{}, TextBox{});  // not read again
    EXPECT_EQ(test::black_dots(canvas), 0);
}

TEST_F(ScreenDeviceTest, TwoPointsGiveOneStraightSegment) {
    PointBuffer points;
    // Fills two points of y = x for the default function slot.
    plot_test::fill_cartesian(settings, points, 0, 2, 0, 10, [](double x) { return x; });
    PlotFrame frame;
    // With origin (20, 20) and scales 10 and 5, the point (10, 10) maps to (20 + 10·10, 20 + 5·10)
    // = (120, 70) and (5, 5) to (70, 45).
    frame.xwinmin = 20, frame.ywinmin = 20, frame.xscale = 10, frame.yscale = 5;
    draw_curves(screen, PlotRequest{settings, {}, {}}, PlotMapping::of(frame), points);
    // The midpoint of the single segment is lit in function 1's colour, and the pen ends at the
    // second point.
    EXPECT_EQ(screen.pixel(static_cast<int>(std::lround(screen.to_col(70))),
                           static_cast<int>(std::lround(screen.to_row(45)))),
              settings.function_color[0]);
    EXPECT_DOUBLE_EQ(screen.current_x(), 120);
    EXPECT_DOUBLE_EQ(screen.current_y(), 70);
}

// One data point cannot make a segment, yet the colour of function 1 is still selected.
TEST_F(ScreenDeviceTest, SingleDataPointDrawsNothing) {
    PointBuffer points;
    settings.plot_kind = kKindData;
    settings.data_count = 1;
    points.x_values[0][0] = 3;
    points.y_values[0][0] = 4;
    PlotFrame frame;
    draw_curves(screen, PlotRequest{settings, {}, {}}, PlotMapping::of(frame), points);
    EXPECT_EQ(screen_pixels(screen), 0);
    EXPECT_EQ(screen.color(), settings.function_color[0]);
}

// Slot 2 is parametric, so its x values come from column 2 rather than a shared x column; both
// points share x = 10, giving a vertical line.
TEST_F(ScreenDeviceTest, ParametricSlotsUseTheirOwnXColumns) {
    PointBuffer points;
    settings.plot_kind = kKindParametric;
    settings.numpoints = 2;
    plot_test::define_slot(settings, 2);
    points.x_values[0][2] = 10, points.y_values[0][2] = 10;
    points.x_values[1][2] = 10, points.y_values[1][2] = 90;  // a vertical line at x = 10
    PlotFrame frame;
    draw_curves(screen, PlotRequest{settings, {}, {}}, PlotMapping::of(frame), points);
    const int col = static_cast<int>(std::lround(screen.to_col(10)));
    EXPECT_EQ(screen.pixel(col, static_cast<int>(std::lround(screen.to_row(50)))), settings.function_color[2]);
    // Only that line is lit: one pixel per row from the row of y = 90 to the row of y = 10,
    // inclusive.
    EXPECT_EQ(screen_pixels(screen), static_cast<int>(std::lround(screen.to_row(10) - screen.to_row(90))) + 1);
}

}  // namespace
}  // namespace kelvorin::plot
