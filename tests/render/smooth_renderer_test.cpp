#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <png.h>

#include "render/png_file.h"
#include "plot/plot_session.h"
#include "render/picture_files.h"
#include "render/smooth_renderer.h"

namespace kelvorin::render {
namespace {

namespace fs = std::filesystem;
using plot::PlotFrame;
using plot_test::PlotSession;

const std::string kFontPath = std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/" + kSmoothFontFile;

struct Image {
    int width, height;
    std::vector<std::uint8_t> rgb;

    plot::Rgb at(int col, int row) const {
        const size_t i = 3 * (static_cast<size_t>(row) * width + col);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    static bool close(const plot::Rgb& a, const plot::Rgb& b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // True when a pixel within `radius` of (col, row) has nearly the colour.
    bool color_near(double col, double row, int color, int radius, int tolerance = 40) const {
        const plot::Rgb& want = plot::vga_color(color);
        for (int r = static_cast<int>(row) - radius; r <= static_cast<int>(row) + radius; ++r)
            for (int c = static_cast<int>(col) - radius; c <= static_cast<int>(col) + radius; ++c)
                if (c >= 0 && r >= 0 && c < width && r < height && close(at(c, r), want, tolerance)) return true;
        return false;
    }
};

// A plot with everything on it, drawn by the plot driver and kept as its picture.
struct SinePlot {
    PlotSession p;
    SinePlot() { p.run({"Y1=SIN(X)", "Y2=COS(X)", "TITLE A sine wave", "GRID ON", "PLOT"}); }
    const PlotFrame& frame() { return p.frame(); }
    const plot::PlotPicture& picture() { return p.driver().picture(); }
};

Image render(const plot::PlotPicture& picture, int width, int height, const std::string& font = kFontPath) {
    SmoothRenderer renderer([font] { return std::optional<std::string>(font); });
    Image image{width, height, renderer.render_rgb(picture, width, height)};
    // Kept for looking at: the test's own scratch directory under the build tree.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path("render_scratch") / test->name();
    fs::create_directories(dir);
    render::write_png_rgb((dir / (std::to_string(width) + "x" + std::to_string(height) + ".png")).string(), width,
                            height, image.rgb.data());
    return image;
}

class SmoothPicture : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SmoothPicture, AxesTicksCurvesAndTitleLieWhereTheFrameSays) {
    const auto [width, height] = GetParam();
    SinePlot plot;
    const PlotFrame& f = plot.frame();
    const PlotSettings& s = plot.p.session.settings;
    const Image image = render(plot.picture(), width, height);
    ASSERT_EQ(image.rgb.size(), static_cast<size_t>(width) * height * 3);
    const double unit_x = width / 140.0, unit_y = height / 100.0;
    const auto col = [&](double x) { return x * unit_x; };
    const auto row = [&](double y) { return (100.0 - y) * unit_y; };
    const int radius = std::max(1, width / 640);

    // The X axis runs along its whole length in the axes colour and the Y
    // axis up its height (but where the curves, drawn later, cross them);
    // each major tick sticks out below or left of its axis.
    int on_axis = 0, tried = 0;
    for (double x = f.xwinmin + 1; x < f.xwinmin + f.numxtic * plot::kWinTic - 1; x += 2, ++tried)
        on_axis += image.color_near(col(x), row(f.xaxispos), s.axes_color, radius, 10);
    for (double y = f.ywinmin + 1; y < f.ywinmin + f.numytic * plot::kWinTic - 1; y += 2, ++tried)
        on_axis += image.color_near(col(f.yaxispos), row(y), s.axes_color, radius, 10);
    EXPECT_GE(on_axis, tried - 4);
    for (int i = 0; i <= f.numxtic; ++i) {
        const double x = f.xwinmin + i * plot::kWinTic;
        EXPECT_TRUE(image.color_near(col(x), row(f.xaxispos - 1.6), s.axes_color, radius, 10)) << i;
        // Half way between ticks nothing sticks out so far.
        if (i < f.numxtic) {
            EXPECT_FALSE(image.color_near(col(x + 10), row(f.xaxispos - 1.6), s.axes_color, 0, 60)) << i;
        }
    }
    for (int i = 0; i <= f.numytic; ++i)
        EXPECT_TRUE(image.color_near(col(f.yaxispos - 1.6), row(f.ywinmin + i * plot::kWinTic), s.axes_color, radius,
                                     10))
            << i;

    // Each curve in its colour along its path (the later one covers the
    // earlier where they cross, so a few points may miss).
    for (int k = 0; k < 2; ++k) {
        int found = 0, tried = 0;
        for (double x = 0.1; x < 6.2; x += 0.2, ++tried) {
            const double y = k == 0 ? std::sin(x) : std::cos(x);
            found += image.color_near(col(f.to_plot_x(x)), row(f.to_plot_y(y)), s.function_color[k], radius);
        }
        EXPECT_GE(found, tried - 3) << "curve " << k + 1;
    }

    // The title: its colour in the top band only, centred across.
    const plot::Rgb& title = plot::vga_color(s.title_color);
    long count = 0;
    double sum = 0, lowest = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (Image::close(image.at(c, r), title, 30)) {
                ++count;
                sum += c;
                lowest = std::max<double>(lowest, r);
            }
    EXPECT_GT(count, 40L * (width / 640) * (width / 640));
    EXPECT_LT(lowest, row(100 - 2 * plot::kCharHeight));
    EXPECT_NEAR(sum / static_cast<double>(count), width / 2.0, width * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmoothPicture, ::testing::Values(std::pair{640, 480}, std::pair{1920, 1440}));

// A PNG file is drawn a band of rows at a time, each band leaving out the
// lines and text wholly outside it. Its pixels must be those of the picture
// drawn whole, in sizes of one band and of several, with curves and text
// crossing band edges; Cairo may step an edge cut at a band's top by a
// sample differently, which changes a pixel's shade now and then, never
// more.
TEST(SmoothRenderer, PngDrawnInBandsHasThePixelsOfTheWholeDrawing) {
    PlotSession p;
    p.run({"Y1=SIN(3*X)*12", "Y2=COS(X)*10", "Y3=X", "TITLE Bands of rows", "GRID ON", "YDOMAIN -15,15", "PLOT"});
    const plot::PlotPicture& picture = p.driver().picture();
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1440},
                                        std::pair{700, 3000}, std::pair{4000, 300}}) {
        SmoothRenderer renderer([] { return std::optional<std::string>(kFontPath); });
        const std::vector<std::uint8_t> whole = renderer.render_rgb(picture, width, height);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(write_smooth_picture(renderer, picture, plot::PictureFormat::png, width, height, file));
        std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> banded(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, banded.data(), 0, nullptr));
        ASSERT_EQ(banded.size(), whole.size()) << width << "x" << height;
        int differing = 0, largest = 0;
        for (std::size_t i = 0; i < whole.size(); ++i)
            if (banded[i] != whole[i]) {
                ++differing;
                largest = std::max(largest, std::abs(banded[i] - whole[i]));
            }
        EXPECT_LE(differing, 6) << width << "x" << height;
        EXPECT_LE(largest, 64) << width << "x" << height;
    }
}

TEST(SmoothRenderer, OtherShapesKeepTheFourToThreePictureCentred) {
    SinePlot plot;
    const PictureArea wide = picture_area(1000, 480);
    EXPECT_DOUBLE_EQ(wide.width, 640);
    EXPECT_DOUBLE_EQ(wide.height, 480);
    EXPECT_DOUBLE_EQ(wide.left, 180);
    const PictureArea tall = picture_area(400, 900);
    EXPECT_DOUBLE_EQ(tall.width, 400);
    EXPECT_DOUBLE_EQ(tall.top, 300);

    // Nothing but the background beside the picture; the picture itself is
    // the 640 x 480 one moved across.
    const Image image = render(plot.picture(), 1000, 480);
    const Image plain = render(plot.picture(), 640, 480);
    for (int r = 0; r < 480; ++r) {
        for (int c = 0; c < 180; ++c) ASSERT_TRUE(Image::close(image.at(c, r), {0, 0, 0}, 0)) << c << "," << r;
        for (int c = 820; c < 1000; ++c) ASSERT_TRUE(Image::close(image.at(c, r), {0, 0, 0}, 0)) << c << "," << r;
        for (int c = 0; c < 640; c += 7) ASSERT_TRUE(Image::close(image.at(c + 180, r), plain.at(c, r), 0));
    }
}

TEST(SmoothRenderer, WithoutTheFontTheLinesAreStillDrawnAndTheFailureIsSaid) {
    SinePlot plot;
    SmoothRenderer renderer([] { return std::optional<std::string>(); });
    const Image image{640, 480, renderer.render_rgb(plot.picture(), 640, 480)};
    ASSERT_TRUE(renderer.font_failure().has_value());
    EXPECT_EQ(renderer.font_failure()->text(), "Unable to open DejaVuSans.ttf font file.");
    EXPECT_TRUE(image.color_near(540, (100 - plot.frame().xaxispos) * 4.8, 3, 1, 10));

    SmoothRenderer unreadable([] { return std::optional<std::string>("/nonexistent/DejaVuSans.ttf"); });
    unreadable.render_rgb(plot.picture(), 64, 48);
    EXPECT_EQ(unreadable.font_failure().value_or(Message()).text(), "Unable to read font file /nonexistent/DejaVuSans.ttf");
}

TEST(SmoothRenderer, WildPointsNeitherStopNorSpoilThePicture) {
    // Points that are not numbers or lie far outside the window, between
    // lines that must still be drawn.
    plot::PlotPicture picture;
    picture.set_color(2);
    picture.move_to(10, 50);
    picture.line_to(std::nan(""), 50);
    picture.line_to(1e300, -1e300);
    picture.line_to(std::numeric_limits<double>::infinity(), 20);
    picture.move_to(10, 90);
    picture.line_to(130, 90);
    picture.move_to(70, 1e300);
    picture.line_to(70, -1e300);
    picture.set_color(4);
    picture.move_to(10, 10);
    picture.line_to(130, 10);
    const Image image = render(picture, 640, 480);
    EXPECT_TRUE(image.color_near(320, 48, 2, 1, 10)) << "the line after the wild points";
    EXPECT_TRUE(image.color_near(320, 200, 2, 1, 10)) << "the vertical line through the window";
    EXPECT_TRUE(image.color_near(320, 432, 4, 1, 10)) << "the line drawn last";
    EXPECT_FALSE(image.color_near(100, 300, 2, 3, 60)) << "nothing from the point that is not a number";
}

TEST(SmoothRenderer, DenseCurvesKeepTheirTurnsAndEnds) {
    // Curves of points a fraction of a pixel apart, which are drawn as
    // fewer, longer pieces: one runs out to a tip and straight back, one
    // ends just before the colour changes.
    plot::PlotPicture picture;
    picture.set_color(2);
    picture.set_line_weight(3);
    picture.move_to(10, 50);
    // The tip falls in the middle of a run of points that lie along one line.
    for (int i = 1; i <= 1800; ++i) picture.line_to(10 + 0.05 * i, 50 + 0.00005 * i);
    for (int i = 1799; i >= 600; --i) picture.line_to(10 + 0.05 * i, 50.002 + 0.00005 * i);
    picture.move_to(20, 20);
    for (double x = 20.02; x <= 60; x += 0.02) picture.line_to(x, 20 + (x - 20) / 8);
    picture.set_color(4);
    picture.move_to(10, 90);
    picture.line_to(130, 91);
    const Image image = render(picture, 1280, 960);
    const auto col = [](double x) { return x * 1280 / 140; };
    const auto row = [](double y) { return (100 - y) * 9.6; };
    EXPECT_TRUE(image.color_near(col(100), row(50.09), 2, 0)) << "the tip the curve turns back at";
    EXPECT_FALSE(image.color_near(col(100.5), row(50.1), 2, 2, 60)) << "nothing past the tip";
    EXPECT_TRUE(image.color_near(col(59.9), row(24.99), 2, 1)) << "the last point before the colour";
    EXPECT_TRUE(image.color_near(col(70), row(90.5), 4, 1)) << "the line in the next colour";
}

TEST(SmoothRenderer, DenseCurvesKeepTheirBulgesAndSpikes) {
    // Points a fifth of a pixel apart, each run of them nearly straight:
    // a long gentle arc must not be drawn as its chord, and a single point
    // off a straight run must not be lost in it.
    plot::PlotPicture picture;
    picture.set_color(2);
    picture.set_line_weight(3);
    picture.move_to(20, 50);
    for (int i = 1; i <= 5000; ++i) {
        const double t = i / 5000.0;
        picture.line_to(20 + 100 * t, 50 + 3 * std::sin(3.141592653589793 * t));
    }
    picture.move_to(20, 20);
    for (int i = 1; i <= 5000; ++i) picture.line_to(20 + 0.02 * i, i == 2500 ? 22 : 20 + 0.00001 * i);
    const Image image = render(picture, 1280, 960);
    const auto col = [](double x) { return x * 1280 / 140; };
    const auto row = [](double y) { return (100 - y) * 9.6; };
    EXPECT_TRUE(image.color_near(col(70), row(53), 2, 0)) << "the top of the arc";
    EXPECT_FALSE(image.color_near(col(70), row(50), 2, 3, 60)) << "the arc's chord";
    EXPECT_TRUE(image.color_near(col(70), row(21.9), 2, 0)) << "the spike's tip";
    EXPECT_TRUE(image.color_near(col(100), row(20.03), 2, 0)) << "the line after the spike";
}

// The bundled font is cut down to what a picture can draw: plot text is
// Latin-1, so every printable Latin-1 character must have its glyph.
TEST(SmoothRenderer, BundledFontHasEveryPrintableLatin1Character) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kFontPath.c_str(), 0, &face), 0) << kFontPath;
    for (FT_ULong code = 0x20; code <= 0xFF; ++code) {
        if (code >= 0x7F && code < 0xA0) continue;  // control characters
        EXPECT_NE(FT_Get_Char_Index(face, code), 0u) << "no glyph for U+" << std::hex << code;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(SmoothRenderer, RefusesSizesItCannotDraw) {
    SinePlot plot;
    SmoothRenderer renderer([] { return std::optional<std::string>(kFontPath); });
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 480}, {640, -1}, {100000, 10}})
        EXPECT_TRUE(renderer.render_rgb(plot.picture(), w, h).empty()) << w << "x" << h;
    // The smallest picture still draws.
    EXPECT_EQ(renderer.render_rgb(plot.picture(), 1, 1).size(), 3u);
}

}  // namespace
}  // namespace kelvorin::render
