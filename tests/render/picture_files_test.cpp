#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/palette.h"
#include <png.h>

#include "support/scratch_files.h"

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(KELVORIN_TEST_BINARY_DIR) + "/kelvorin";

using test_support::read_file;

// The program run in batch mode in a fresh directory of the test's own.
struct BatchRun {
    fs::path dir;
    int status = -1;
    std::string out, err;

    BatchRun(const std::string& options, const std::string& script) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::absolute(fs::path("render_scratch") / (std::string(test->test_suite_name()) + "." + test->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "plots.fun") << script;
        const std::string command = "cd " + dir.string() + " && env -u KELVORIN " + kProgram + " --batch " + options +
                                    " plots.fun < /dev/null > stdout.bin 2> stderr.txt";
        status = std::system(command.c_str());
        out = read_file(dir / "stdout.bin");
        err = read_file(dir / "stderr.txt");
    }
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
};

struct Png {
    png_image image{};
    std::vector<std::uint8_t> rgb;

    explicit Png(const std::string& bytes) {
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return;
        const std::uint32_t format = image.format;  // as stored, before asking for RGB
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
        stored_format = format;
    }
    bool ok() const { return !rgb.empty(); }
    int width() const { return static_cast<int>(image.width); }
    int height() const { return static_cast<int>(image.height); }
    // Pixels of exactly the colour in the rows from..to.
    int count(std::uint8_t r, std::uint8_t g, std::uint8_t b, int from, int to) const {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < width(); ++x) {
                const size_t i = 3 * (static_cast<size_t>(y) * width() + x);
                n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
            }
        return n;
    }
    std::uint32_t stored_format = 0;
};

constexpr char kTwoPlots[] = "Y=SIN(X)\nTITLE A sine wave\nGRID ON\nPLOT\nY=X\nTITLE\nPLOT\n";

TEST(PictureFiles, BatchWritesEveryFormatAtTheChosenSize) {
    const BatchRun run("--png p-%d.png --svg p-%d.svg --pdf p-%d.pdf --size 800x600", kTwoPlots);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Unable"), std::string::npos) << run.err;
    // Nothing but the pictures: no temporary file is left behind.
    const std::set<std::string> expected = {"plots.fun", "stdout.bin", "stderr.txt", "p-1.png", "p-2.png",
                                            "p-1.svg",   "p-2.svg",    "p-1.pdf",    "p-2.pdf"};
    EXPECT_EQ(run.files(), expected);

    for (const char* name : {"p-1.png", "p-2.png"}) {
        const Png png(read_file(run.dir / name));
        ASSERT_TRUE(png.ok()) << name;
        EXPECT_EQ(png.width(), 800);
        EXPECT_EQ(png.height(), 600);
        EXPECT_GT(png.count(255, 255, 255, 0, 600), 300000) << "a light background";
        EXPECT_GT(png.count(0, 170, 0, 0, 600), 200) << "the curve in green";
    }
    // The title (grey, darkened to stand out on white) in the top band of
    // the first plot only.
    const plot::Rgb grey = plot::Palette::of(plot::Theme::light).color(7);
    EXPECT_GT(Png(read_file(run.dir / "p-1.png")).count(grey.r, grey.g, grey.b, 0, 60), 40);
    EXPECT_EQ(Png(read_file(run.dir / "p-2.png")).count(grey.r, grey.g, grey.b, 0, 600), 0);

    const std::string svg = read_file(run.dir / "p-1.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"800px\" height=\"600px\""), std::string::npos);
    EXPECT_NE(svg.find("stroke:rgb(0%,66.666667%,0%)"), std::string::npos) << "the curve as a green path";
    EXPECT_NE(svg.find("#glyph"), std::string::npos) << "the title and labels";
    EXPECT_NE(svg.find("</svg>"), std::string::npos);

    const std::string pdf = read_file(run.dir / "p-1.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 800 600 ]"), std::string::npos);
    // Text as text: the font is embedded with its character map.
    EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);
    EXPECT_NE(pdf.find("/ToUnicode"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST(PictureFiles, ClassicWritesTheGraphicsScreen) {
    const BatchRun run("--classic --png p.png", "Y=SIN(X)\nPLOT\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Png png(read_file(run.dir / "p.png"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 640);
    EXPECT_EQ(png.height(), 480);
    EXPECT_TRUE(png.stored_format & PNG_FORMAT_FLAG_COLORMAP);
}

TEST(PictureFiles, DashWritesTheFirstPlotToStandardOutput) {
    const BatchRun run("--png - --size 320x240", kTwoPlots);
    // The second plot is not written: an error for the exit status.
    ASSERT_EQ(WEXITSTATUS(run.status), 1) << run.err;
    const Png png(run.out);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 320);
    EXPECT_EQ(png.height(), 240);
    EXPECT_NE(run.err.find("Only the first plot is written to standard output"), std::string::npos) << run.err;

    const BatchRun pdf("--pdf -", "Y=X\nPLOT\n");
    EXPECT_EQ(pdf.out.rfind("%PDF-", 0), 0u);
}

TEST(PictureFiles, UnwritablePlacesAreReportedAndLeaveNothing) {
    const BatchRun run("--png missing/p.png --svg missing/p.svg", "Y=X\nPLOT\n");
    EXPECT_NE(run.err.find("Unable to write file missing/p.png"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Unable to write file missing/p.svg"), std::string::npos) << run.err;
    EXPECT_EQ(run.files(), (std::set<std::string>{"plots.fun", "stdout.bin", "stderr.txt"}));
}

TEST(PictureFiles, SizesThatAreNotPicturesAreRefused) {
    for (const char* size : {"0x10", "10x", "x10", "10x10x", "-5x10", "10x+5", "99999x10", "10 x10", "ax b"}) {
        const BatchRun run(std::string("--png p.png --size '") + size + "'", "Y=X\nPLOT\n");
        EXPECT_EQ(WEXITSTATUS(run.status), 2) << size;
        EXPECT_NE(run.err.find("--size needs WIDTHxHEIGHT"), std::string::npos) << size;
        EXPECT_FALSE(fs::exists(run.dir / "p.png")) << size;
    }
    const BatchRun tiny("--png p.png --size 1x1", "Y=X\nPLOT\n");
    EXPECT_EQ(Png(read_file(tiny.dir / "p.png")).width(), 1);
}

}  // namespace
}  // namespace kelvorin
