// Curves are clipped at the plot area on every device: a curve three times
// taller than the fixed y range is read back from the graphics screen, the
// smooth picture and the printed page, and nothing of it lies outside the
// area while it still reaches both edges.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "plot/plot_session.h"
#include "printer/pcl_reader.h"
#include "render/smooth_renderer.h"

namespace kelvorin::render {
namespace {

namespace fs = std::filesystem;
using plot_test::PlotSession;

constexpr int kCurveColour = 2;  // function 1's default colour

// The rows of the curve's colour in a picture of `height` rows, as the
// lowest and highest plot-unit y (the window is 100 high) of any of them.
struct Span {
    double low = 1e9, high = -1e9;
    void add(double y) {
        low = std::min(low, y);
        high = std::max(high, y);
    }
};

TEST(Clipping, CurvesStayInsideTheFixedRangeOnEveryDevice) {
    const fs::path dir = fs::path("plot_scratch") / "clipping";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string page_file = (dir / "page.pcl").string();
    PlotSession p;
    // Without axes the curve is the only thing drawn.
    p.run({"YRANGE -0.5,0.5", "Y1=3*SIN(X)", "AXES OFF", "PRINT ON", ("PDEVICE " + page_file).c_str(), "PLOT"});
    const plot::PlotFrame& f = p.frame();
    const double top = f.to_plot_y(0.5), bottom = f.to_plot_y(-0.5);
    ASSERT_LT(bottom, top);

    // The 640 x 480 graphics screen: one pixel of slack for rounding.
    Span screen;
    for (int row = 0; row < 480; ++row)
        for (int col = 0; col < 640; ++col)
            if (p.screen().pixel(col, row) == kCurveColour) screen.add(100.0 - row * 100.0 / 479);
    const double pixel = 100.0 / 480;
    EXPECT_GE(screen.low, bottom - 1.5 * pixel);
    EXPECT_LE(screen.high, top + 1.5 * pixel);
    EXPECT_LE(screen.low, bottom + 2 * pixel);
    EXPECT_GE(screen.high, top - 2 * pixel);

    // The smooth picture at 1280 x 960: anti-aliased lines 3 units wide
    // spread a few pixels past the edge, never a curve's height.
    SmoothRenderer renderer([] {
        return std::optional<std::string>(std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/" + kSmoothFontFile);
    });
    const std::vector<std::uint8_t> rgb = renderer.render_rgb(p.driver().picture(), 1280, 960);
    ASSERT_EQ(rgb.size(), 1280u * 960u * 3u);
    const plot::Rgb want = plot::vga_color(kCurveColour);
    Span smooth;
    for (int row = 0; row < 960; ++row)
        for (int col = 0; col < 1280; ++col) {
            const std::uint8_t* px = &rgb[3 * (static_cast<std::size_t>(row) * 1280 + col)];
            if (std::abs(px[0] - want.r) < 40 && std::abs(px[1] - want.g) < 40 && std::abs(px[2] - want.b) < 40)
                smooth.add(100.0 - row * 100.0 / 960);
        }
    EXPECT_GE(smooth.low, bottom - 0.8);
    EXPECT_LE(smooth.high, top + 0.8);
    EXPECT_LE(smooth.low, bottom + 0.8);
    EXPECT_GE(smooth.high, top - 0.8);

    // The printed page, decoded from its PCL: 846 rows for 100 units.
    std::ifstream in(page_file, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    const PclDocument doc = read_pcl(data.str());
    ASSERT_EQ(doc.pages.size(), 1u);
    const PclPage& page = doc.pages[0];
    Span printed;
    for (int row = 0; row < static_cast<int>(page.rows.size()); ++row)
        for (int col = 0; col < page.widest_row_bytes() * 8; ++col)
            if (page.dot(col, row)) printed.add((846.0 - row) * 100.0 / 846);
    ASSERT_LT(printed.low, printed.high);
    EXPECT_GE(printed.low, bottom - 0.8);
    EXPECT_LE(printed.high, top + 0.8);
    EXPECT_LE(printed.low, bottom + 0.8);
    EXPECT_GE(printed.high, top - 0.8);
}

}  // namespace
}  // namespace kelvorin::render
