/*
 * Runs command scripts through a PlotSession and checks what the plot driver produces: the classic
 * screen picture, the PCL page read back with read_pcl, PNG files from picture sinks, messages and
 * diagnostic traces. Page sizes are checked through page_geometry and the font file's location
 * through font_path_from_environment and the session's search directory. Each test builds its own
 * session; file output goes to a per-test scratch directory that scratch_dir empties before use,
 * so leftovers and parallel runs do not mix. Screen checks read pixels after PLOT has returned,
 * when the screen is already back out of graphics mode.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <png.h>

#include "console/examples.h"
#include "render/plot_files.h"
#include "plot/plot_axes.h"
#include "printer/pcl_reader.h"
#include "plot_session.h"
#include "support/scratch_files.h"

namespace kelvorin::plot {
namespace {

namespace fs = std::filesystem;
using plot_test::PlotSession;

// Palette indices the tests look for on the screen: the axes, grid and title colours.
constexpr int kAxes = 3, kGrid = 8, kTitle = 7;

using test_support::read_file;

// A fresh directory of the running test's own, so that tests run in parallel
// never share one. Relative to the build directory (the working directory),
// so that paths stay within the printer device's and the font path's limits.
fs::path scratch_dir(const std::string& name) {
    // The directory is plot_scratch/<running test>/<name>, removed first so that files from an
    // earlier run cannot satisfy a check.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path("plot_scratch") / test->name() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Messages a successful plot may leave: the computing notice and the title.
bool only_progress_messages(const MessageLog& messages, const std::string& title) {
    // Any other message fails; with an empty title only "Computing..." passes.
    for (const std::string& text : messages.log())
        if (text != "Computing..." && text != title) return false;
    return true;
}

TEST(PlotDriver, DefaultSinePictureHasAxesTicksTitleAndCurve) {
    PlotSession p;
    p.run({"Y=SIN(X)", "TITLE Sine wave", "GRID ON", "PLOT"});
    // Stops here if the plot failed, since the frame checks below assume a drawn picture.
    ASSERT_TRUE(only_progress_messages(p.messages, "Sine wave")) << p.messages.last();
    const PlotFrame& f = p.frame();
    EXPECT_EQ(f.xaxismode, 1);
    // The horizontal axis through y = 0 and the vertical one at the left,
    // drawn over the grid in the axes colour.
    EXPECT_TRUE(p.color_near(f.xwinmin + 33, f.xaxispos, kAxes, 0));
    EXPECT_TRUE(p.color_near(f.yaxispos, f.ywinmin + 13, kAxes, 0));
    // A major tick below the axis at x = 4, a grid line at a minor step.
    EXPECT_TRUE(p.color_near(f.to_plot_x(4), f.xaxispos - 1.5, kAxes, 0));
    EXPECT_TRUE(p.color_near(f.to_plot_x(0.5), f.ywinmin + 7, kGrid, 0));
    // The curve in the colour of function 1 (green) at its top and bottom.
    EXPECT_TRUE(p.color_near(f.to_plot_x(M_PI / 2), f.to_plot_y(1), 2));
    EXPECT_TRUE(p.color_near(f.to_plot_x(3 * M_PI / 2), f.to_plot_y(-1), 2));
    // The title in its colour in the top band, and nowhere else.
    EXPECT_GT(p.count_color(kTitle, 0, 40), 50);
    EXPECT_EQ(p.count_color(kTitle, 40, 480), 0);
    // Tick labels in the axes colour below the X axis ("8" at the right end).
    const int label_row = static_cast<int>(p.screen().to_row(f.xaxispos - 2.4));
    EXPECT_GT(p.count_color(kAxes, label_row, label_row + 12), 40);
    EXPECT_EQ(p.driver().pictures_made(), 1);
    // The driver leaves graphics mode once the picture is made.
    EXPECT_FALSE(p.screen().in_graphics_mode());
}

TEST(PlotDriver, LaterSlotsCoverEarlierOnes) {
    PlotSession p;
    // Y1 and Y4 are the same line; Y4 is given colour 4 and axes and labels are turned off so only
    // curves remain.
    p.run({"Y1=X", "Y4=X", "CF4 4", "LABEL OFF", "AXES OFF", "PLOT"});
    const PlotFrame& f = p.frame();
    EXPECT_TRUE(p.color_near(f.to_plot_x(3), f.to_plot_y(3), 4));
    // Function 1's colour is gone entirely, so slot 4 was drawn over slot 1 everywhere.
    EXPECT_EQ(p.count_color(2), 0);
}

TEST(PlotDriver, WaitsLikePauseButNotForF2) {
    const fs::path dir = scratch_dir("waits");
    const std::string page = (dir / "page.pcl").string();
    PlotSession p;
    // One key is queued; whether it is consumed shows whether a wait happened.
    p.keyboard.keys = {'x'};
    p.run({"Y=X", ("PDEVICE " + page).c_str()});
    // F2 prints to the device without waiting for a key and without switching print mode on, yet
    // the page file is written.
    handle_event(p.session, kKeyF2);
    EXPECT_EQ(p.keyboard.keys.size(), 1u);  // F2 did not wait
    EXPECT_EQ(p.session.settings.print_mode, 0);
    EXPECT_TRUE(fs::exists(page));
    p.run({"PRINT ON", "PLOT"});
    EXPECT_TRUE(p.keyboard.keys.empty());  // the key ended the wait
    // The session's clock is a test clock, so "PLOT 5" is measured in its seconds, not real time.
    const long before = p.clock.seconds;
    p.run({"PLOT 5"});
    EXPECT_GE(p.clock.seconds - before, 5);
    EXPECT_TRUE(only_progress_messages(p.messages, ""));
}

TEST(PlotDriver, PrintedPageCarriesAxesLabelsTitleAndCurve) {
    const fs::path dir = scratch_dir("page");
    const std::string device = (dir / "plot.pcl").string();
    PlotSession p;
    p.run({"Y=SIN(X)", "TITLE Printed", "PRINT ON", ("PDEVICE " + device).c_str(), "PLOT"});
    ASSERT_TRUE(only_progress_messages(p.messages, "Printed")) << p.messages.last();
    const PclDocument doc = read_pcl(read_file(device));
    ASSERT_EQ(doc.pages.size(), 1u);
    const PclPage& page = doc.pages[0];
    EXPECT_EQ(page.dpi, 150);
    // A full page is 1185 by 846 dots at 150 dpi, from the PageGeometry table below.
    ASSERT_EQ(page.rows.size(), 846u);
    const PlotFrame& f = p.frame();
    const double dots = 1185.0 / 140;
    const auto dot_at = [&](double x, double y) {
        // Plot units become dots at 1185/140 across and 8.46 down, counted from the bottom; the
        // rows above and below are also tried to allow for rounding.
        const int col = static_cast<int>(x * dots), row = 846 - static_cast<int>(y * 846.0 / 100);
        return page.dot(col, row) || page.dot(col, row - 1) || page.dot(col, row + 1);
    };
    EXPECT_TRUE(dot_at(f.xwinmin + 33, f.xaxispos));
    EXPECT_TRUE(dot_at(f.yaxispos, f.ywinmin + 13));
    EXPECT_TRUE(dot_at(f.to_plot_x(M_PI / 2), f.to_plot_y(1)));
    // Ten units above the axis at the same x there is no dot, so the axis is a line, not a filled
    // band.
    EXPECT_FALSE(page.dot(static_cast<int>((f.xwinmin + 33) * dots), 846 - static_cast<int>((f.xaxispos + 10) * 8.46)));
    // Title text in the top rows, labels below the X axis.
    int title_dots = 0;
    for (int r = 0; r < 45; ++r)
        for (int c = 0; c < 1185; ++c) title_dots += page.dot(c, r);
    EXPECT_GT(title_dots, 100);
    // The labels hang from a gap below the ticks, away from the Y axis.
    const int axis_row = 846 - static_cast<int>(f.xaxispos * 8.46);
    const int y_axis_col = static_cast<int>(f.yaxispos * dots);
    int label_dots = 0;
    // The band 21 to 54 rows below the axis is searched, skipping columns within 12 dots of the Y
    // axis so that the axis line itself is not counted.
    for (int r = axis_row + 21; r < axis_row + 55; ++r)
        for (int c = 0; c < 1185; ++c) label_dots += std::abs(c - y_axis_col) > 12 && page.dot(c, r);
    EXPECT_GT(label_dots, 200);
}

TEST(PlotDriver, PrinterFailuresAbandonOnlyThePrint) {
    PlotSession p;
    // The device path cannot be opened: a message is given, yet the screen picture is still made
    // with its title.
    p.run({"Y=X", "TITLE Still here", "PRINT ON", "PDEVICE /nonexistent-dir/page.pcl", "PLOT"});
    EXPECT_EQ(p.messages.line(1), "Cannot open printer: /nonexistent-dir/page.pcl");
    EXPECT_EQ(p.driver().pictures_made(), 1);
    EXPECT_GT(p.count_color(kTitle), 0);
    // A width too small to print gives its own message, and the screen plot still goes ahead.
    p.run({"WID 0.005", "PLOT"});
    EXPECT_EQ(p.messages.line(1), "Print width 0.005 is too small to print");
    EXPECT_EQ(p.driver().pictures_made(), 2);
    EXPECT_FALSE(p.session.ending());
}

TEST(PlotDriver, WideTitleIsCutAtThePageEdges) {
    const fs::path dir = scratch_dir("wide");
    const std::string device = (dir / "wide.pcl").string();
    PlotSession p;
    // A 79-character title on a 2-inch page; the expected outcome is one page with no messages
    // beyond progress.
    const std::string title = "TITLE " + std::string(79, 'W');
    p.run({"Y=X", title.c_str(), "PRINT ON", "WID 2", ("PDEVICE " + device).c_str(), "PLOT"});
    EXPECT_TRUE(only_progress_messages(p.messages, std::string(79, 'W'))) << p.messages.last();
    EXPECT_EQ(read_pcl(read_file(device)).pages.size(), 1u);
}

TEST(PlotDriver, NarrowPagesPrint) {
    const fs::path dir = scratch_dir("narrow");
    const std::string device = (dir / "narrow.pcl").string();
    PlotSession p;
    p.run({"Y=SIN(X)", "TITLE Narrow", "LABEL ON", "PRINT ON", "WID 0.5", ("PDEVICE " + device).c_str(), "PLOT"});
    EXPECT_TRUE(only_progress_messages(p.messages, "Narrow")) << p.messages.last();
    const PclDocument doc = read_pcl(read_file(device));
    ASSERT_EQ(doc.pages.size(), 1u);
    // At width 0.5, 75 dots across and 75 · 100 / 140 = 53.6 rows, kept as 53.
    EXPECT_EQ(doc.pages[0].rows.size(), 53u);  // 75 dots wide at 150 dpi, 75 * 100 / 140 high
    // 75 dots need 10 bytes a row (9.375 rounded up).
    EXPECT_LE(doc.pages[0].widest_row_bytes(), 10);
}

TEST(PageGeometry, TableAndRefusals) {
    // Code 1 is 150 dpi capped at 1185 dots (8 or 10 inches both give 1185); code 2 is 300 dpi
    // capped at 1350, and resolution 7 gives code 2 as 2 does; height is width · 100 / 140
    // dropping the fraction, e.g. 1200 → 857.
    struct Case { int resolution; double width; int w, h, code; } cases[] = {
        {1, 8.0, 1185, 846, 1}, {2, 8.0, 1350, 964, 2}, {1, 10, 1185, 846, 1},
        {2, 4, 1200, 857, 2},   {7, 1.0, 300, 214, 2},  {1, 1e300, 1185, 846, 1},
        {1, 0.5, 75, 53, 1},    {1, 0.0134, 2, 1, 1},   {2, 0.0067, 2, 1, 2},
    };
    for (const auto& c : cases) {
        const auto page = page_geometry(c.resolution, c.width);
        ASSERT_TRUE(page.has_value()) << c.width;
        EXPECT_EQ(page->width_dots, c.w);
        EXPECT_EQ(page->height_dots, c.h);
        EXPECT_EQ(page->resolution_code, c.code);
    }
    // Zero, negative and NaN widths are refused, as is 0.0133 inch, which gives 1.995 dots at 150
    // dpi against 2 dots for 0.0134.
    for (double bad : {0.0, -3.0, 0.0133, std::nan("")}) EXPECT_FALSE(page_geometry(1, bad).has_value()) << bad;
}

class ScreenFonts : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch_dir("fonts");
        fs::create_directories(dir / "fontdir");
        fs::copy_file(fs::path(KELVORIN_TEST_SOURCE_DIR) / "fonts" / "KELVORIN.FON", dir / "fontdir" / "KELVORIN.FON");
        // With no data directories, the font can be found only through the session's search
        // directory.
        p.session.font_search.set_data_directories({});
    }
    fs::path dir;
    PlotSession p;
};

TEST_F(ScreenFonts, MissingFontFileGivesThreeLinesAndNoPicture) {
    p.run({"Y=X", "PLOT"});
    // The failure reads as three separate message lines, and no picture is made.
    EXPECT_EQ(p.messages.line(1), "Unable to open KELVORIN.FON font file.");
    EXPECT_EQ(p.messages.line(2), "You may either place the font file in the current directory");
    EXPECT_EQ(p.messages.line(3), "or put an 'export KELVORIN=directory' line in your shell start-up file.");
    EXPECT_EQ(p.driver().pictures_made(), 0);
}

TEST_F(ScreenFonts, PlotsWithoutTextNeverLookForThem) {
    p.run({"Y=X", "LABEL OFF", "GRID OFF", "PLOT"});
    EXPECT_TRUE(only_progress_messages(p.messages, ""));
    EXPECT_EQ(p.driver().pictures_made(), 1);
    // With labels and grid off and no title, the fonts are never registered.
    EXPECT_FALSE(p.driver().fonts_registered());
}

TEST_F(ScreenFonts, EnvironmentDirectoryWithTrailingBlanksIsFound) {
    // Trailing blanks in the directory are dropped before the file name is added.
    p.session.search_directory = (dir / "fontdir").string() + "   ";
    p.run({"Y=X", "PLOT"});
    EXPECT_TRUE(p.driver().fonts_registered());
    EXPECT_EQ(p.driver().pictures_made(), 1);
}

TEST_F(ScreenFonts, EnvironmentRules) {
    // The file name is appended after trailing blanks or a trailing slash are removed; a value
    // containing "." is used as it stands.
    EXPECT_EQ(font_path_from_environment("/opt/k  "), "/opt/k/KELVORIN.FON");
    EXPECT_EQ(font_path_from_environment("/opt/k/"), "/opt/k/KELVORIN.FON");
    EXPECT_EQ(font_path_from_environment("../fonts.d"), "../fonts.d");
    // 95 characters with "/" and the file name fill the 108-byte buffer; one more is refused.
    EXPECT_TRUE(font_path_from_environment(std::string(94, 'a')).has_value());
    EXPECT_FALSE(font_path_from_environment(std::string(95, 'a')).has_value());
    EXPECT_FALSE(font_path_from_environment(std::string(5000, '.')).has_value());

    // A value with a "." is a file name; it fails and nothing else is tried here.
    p.session.search_directory = (dir / "font.dir").string();
    p.run({"Y=X", "PLOT"});
    EXPECT_EQ(p.messages.line(1), "Unable to open KELVORIN.FON font file.");
    // A directory named as the font file is not read as one.
    p.session.search_directory = (dir / "fontdir").string() + "/.";
    p.run({"PLOT"});
    EXPECT_EQ(p.messages.line(1), "Unable to open KELVORIN.FON font file.");
    // Registration happens once and is never repeated.
    p.session.search_directory = (dir / "fontdir").string();
    p.run({"PLOT", "PLOT"});
    // The count stays the same after two plots, so the fonts were registered once.
    EXPECT_EQ(p.driver().screen().font_count(), 10);
}

TEST(PlotDriver, DiagnosticRunDrawsNothingAndTracesTheYLabels) {
    PlotSession p;
    p.keyboard.keys = {'x'};
    p.run({"Y=SIN(X)", "DB ON", "PLOT"});
    EXPECT_EQ(p.driver().pictures_made(), 0);
    // The key is still queued: a diagnostic run does not wait.
    EXPECT_EQ(p.keyboard.keys.size(), 1u);
    EXPECT_EQ(p.count_color(kAxes), 0);
    const std::string& trace = p.output.text();
    // rfind with start 0 matches only at the beginning, so the trace must open with the x and y
    // ranges.
    EXPECT_EQ(trace.rfind("range 0 to 6.28319 and -0.999874 to 0.999874\n", 0), 0u) << trace;
    EXPECT_NE(trace.find("Y label format = %4.1lf, max width =8.000000\n"
                         "  -1.0  -0.5   0.0   0.5   1.0\n"
                         "ay: wintic=20.000000, numytic=4, yscale=40.000000, yticstep=0.500000\n"
                         "ya: yscale=40.000000, yticstep=0.500000, numytic=4, axislen=80.000000\n"),
              std::string::npos)
        << trace;
}

TEST(PlotDriver, TableScalingTracesBeforeTheTable) {
    PlotSession p;
    p.run({"Y=X", "NUM 2", "DB ON", "TAB"});
    const std::string& text = p.output.text();
    // The X scaling trace and the table header must both appear, the trace first.
    const auto trace = text.find("X: org=");
    const auto table = text.find("\nPoint        X");
    ASSERT_NE(trace, std::string::npos);
    ASSERT_NE(table, std::string::npos);
    EXPECT_LT(trace, table);
}

TEST(PlotDriver, FailedComputationDrawsNothing) {
    PlotSession p;
    // Over the default x range, from 0 to 6.28319 in the trace above, X - 10 is negative, and the
    // run must leave a message and make no picture.
    p.run({"Y=LOG(X-10)", "PLOT"});
    EXPECT_NE(p.messages.last(), "");
    EXPECT_EQ(p.driver().pictures_made(), 0);
}

TEST(PlotDriver, PicturesAreWrittenByNumber) {
    PlotSession p;
    plot_test::KeptPlots kept;
    // The kept sink records each picture's number and its last screen indices.
    p.driver().add_sink(kept);
    p.run({"Y=X", "PLOT", "PLOT"});
    EXPECT_EQ(kept.numbers, (std::vector<int>{1, 2}));
    EXPECT_TRUE(std::equal(kept.last.begin(), kept.last.end(), p.screen().indices()));
    // "%%" becomes a single "%", "%d" takes the number and other sequences such as "%x" are left
    // as they are.
    EXPECT_EQ(picture_file_name("a%%d-%d%x.png", 7), "a%d-7%x.png");
    // A file that cannot be written is said to be.
    render::SmoothRenderer renderer({});
    const render::PictureFileOptions options{.classic = true};
    render::PlotFileSink unwritable(PictureFormat::png, "/nonexistent-dir/p%d.png", renderer, options);
    p.driver().add_sink(unwritable);
    p.run({"PLOT"});
    // The third picture's number fills the path, giving p3.png in the message.
    EXPECT_EQ(p.messages.line(1), "Unable to write file /nonexistent-dir/p3.png");
}

// Every built-in example plots without an error message; the classic
// pictures are kept in the build tree for a look.
TEST(PlotDriver, BuiltInExamplesPlotCleanly) {
    const fs::path dir = scratch_dir("examples");
    render::SmoothRenderer renderer({});
    const render::PictureFileOptions options{.classic = true};
    // Each example runs in its own session with its own PNG sink.
    for (int i = 0; i < console::kExampleCount; ++i) {
        PlotSession p;
        const std::string path = (dir / ("example-" + std::to_string(i + 1) + ".png")).string();
        render::PlotFileSink png(PictureFormat::png, path, renderer, options);
        p.driver().add_sink(png);
        std::string title;
        for (std::string_view line : console::example_script(i)) {
            std::string piece(line);
            // Lines are trimmed, and blank ones are skipped instead of being run.
            trim_physical_line(piece);
            if (piece.empty()) continue;
            p.run({piece.c_str()});
        }
        // Read after the script because the script itself may set the title.
        title = p.session.settings.title;
        EXPECT_TRUE(only_progress_messages(p.messages, title)) << "example " << i + 1 << ": " << p.messages.last();
        EXPECT_EQ(p.driver().pictures_made(), 1) << i + 1;
        // The file reads back as exactly the screen picture.
        png_image image{};
        // The simplified libpng reader needs the version set before reading begins.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << i + 1;
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        // A row stride of 0 asks for tightly packed rows, matching the buffer sized by
        // PNG_IMAGE_SIZE.
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << i + 1;
        EXPECT_EQ(image.width, 640u);
        EXPECT_EQ(image.height, 480u);
        // The file must match the 640 by 480 screen exactly, pixel for pixel.
        EXPECT_TRUE(pixels == p.screen().to_rgb()) << i + 1;
    }
}

}  // namespace
}  // namespace kelvorin::plot
