/*
 * Runs the built program in batch mode on small plot scripts and checks the pictures and text it
 * leaves. PNGs are decoded with libpng and judged by counting pixels of exact colours, SVG and PDF
 * by marker strings, and braille text by scanning it cell by cell. BatchRun does each run in its
 * own fresh directory named after the current test and captures the output streams into files
 * there. Png, longest_share and braille_share turn the results into counts and spans, and the
 * tests expect exit status 2 for refused options and 1 when a plot could not be written.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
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

    // The whole run happens in the constructor. The directory is removed first so that files from
    // an earlier run of the same test cannot satisfy the files() checks.
    BatchRun(const std::string& options, const std::string& script) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::absolute(fs::path("render_scratch") / (std::string(test->test_suite_name()) + "." + test->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "plots.fun") << script;
        // env -u KELVORIN drops that variable from the program's environment. The options are
        // spliced in unquoted, so a caller can pass shell quoting, as the size test does. Output
        // goes to files inside dir, which is why files() always includes stdout.bin and
        // stderr.txt.
        const std::string command = "cd " + dir.string() + " && env -u KELVORIN " + kProgram + " --batch " + options +
                                    " plots.fun < /dev/null > stdout.bin 2> stderr.txt";
        // std::system returns a raw wait status: tests compare it with 0 directly or decode it
        // with WEXITSTATUS.
        status = std::system(command.c_str());
        out = read_file(dir / "stdout.bin");
        err = read_file(dir / "stderr.txt");
    }
    std::set<std::string> files() const {
        std::set<std::string> names;
        // Only the top level is listed, by name, so a subdirectory would appear as one name.
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
};

struct Png {
    png_image image{};
    std::vector<std::uint8_t> rgb;

    // On any libpng failure rgb stays empty and ok() is false. For 800 x 600, PNG_IMAGE_SIZE with
    // RGB format asks for 800 * 600 * 3 = 1,440,000 bytes.
    explicit Png(const std::string& bytes) {
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return;
        // Read before image.format is overwritten, so ClassicWritesTheGraphicsScreen can see
        // whether the file was stored with a colour map.
        const std::uint32_t format = image.format;  // as stored, before asking for RGB
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 lets libpng use the packed stride of 3 * width bytes, which count()
        // assumes.
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
        stored_format = format;
    }
    bool ok() const { return !rgb.empty(); }
    int width() const { return static_cast<int>(image.width); }
    int height() const { return static_cast<int>(image.height); }
    // Pixels of exactly the colour in the rows from..to.
    int count(std::uint8_t r, std::uint8_t g, std::uint8_t b, int from, int to) const {
        // Rows run from `from` inclusive to `to` exclusive. Callers pass to <= height() on a
        // picture that is ok().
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

// The bare TITLE before the second PLOT is what leaves p-2.png with none of the grey title pixels
// counted below.
constexpr char kTwoPlots[] = "Y=SIN(X)\nTITLE A sine wave\nGRID ON\nPLOT\nY=X\nTITLE\nPLOT\n";

TEST(PictureFiles, BatchWritesEveryFormatAtTheChosenSize) {
    // %d numbers the pictures per plot, giving p-1 and p-2 for the two PLOTs.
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
        // 300,000 is about 62% of the 480,000 pixels.
        EXPECT_GT(png.count(255, 255, 255, 0, 600), 300000) << "a light background";
        EXPECT_GT(png.count(0, 170, 0, 0, 600), 200) << "the curve in green";
    }
    // The title (grey, darkened to stand out on white) in the top band of
    // the first plot only.
    const plot::Rgb grey = plot::Palette::of(plot::Theme::light).color(7);
    // Rows 0 to 60 are the top tenth of the 600-row picture.
    EXPECT_GT(Png(read_file(run.dir / "p-1.png")).count(grey.r, grey.g, grey.b, 0, 60), 40);
    EXPECT_EQ(Png(read_file(run.dir / "p-2.png")).count(grey.r, grey.g, grey.b, 0, 600), 0);

    const std::string svg = read_file(run.dir / "p-1.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"800px\" height=\"600px\""), std::string::npos);
    // 66.666667% is 170/255, the same green (0, 170, 0) counted in the PNGs.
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
    // In classic mode the PNG is stored palette-indexed rather than as true colour.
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
    // Only the three files the harness itself makes remain.
    EXPECT_EQ(run.files(), (std::set<std::string>{"plots.fun", "stdout.bin", "stderr.txt"}));
}

TEST(PictureFiles, SizesThatAreNotPicturesAreRefused) {
    // These cover a zero width, missing parts, a trailing x, a sign, an oversized width, an inner
    // space and letters. The single quotes keep "10 x10" as one argument.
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

namespace kelvorin {
namespace {

constexpr char kFourFunctions[] =
    "TITLE Four functions\nGRID ON\nY1=SIN(X)\nY2=COS(X)\nY3=SIN(2*X)/2\nY4=J0(X)\nNUMPOINTS 500\nPLOT\n";

// How far the longest line of exactly the colour reaches along a row
// (across) or a column (down), as a share of the picture's width or
// height: from its first pixel to its last, in the row or column with the
// most pixels of the colour (curves that cross the line break it).
double longest_share(const Png& png, const plot::Rgb& c, bool across) {
    // Across scans each row, of width pixels; down scans each column, of height pixels.
    const int lines = across ? png.height() : png.width(), length = across ? png.width() : png.height();
    int most = 0, reach = 0;
    for (int line = 0; line < lines; ++line) {
        int count = 0, first = -1, last = -1;
        for (int i = 0; i < length; ++i) {
            const int x = across ? i : line, y = across ? line : i;
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(png.width()) + x);
            if (png.rgb[at] == c.r && png.rgb[at + 1] == c.g && png.rgb[at + 2] == c.b) {
                ++count;
                if (first < 0) first = i;
                last = i;
            }
        }
        // The strict comparison keeps the first line with the most pixels. Its reach spans from
        // the first to the last match, gaps included. For example, 1000 matches between columns
        // 100 and 1199 of a 1280 row give 1100 / 1280 ≈ 0.86.
        if (count > most) {
            most = count;
            reach = last - first + 1;
        }
    }
    // This is 0 when no pixel has the colour.
    return static_cast<double>(reach) / length;
}

bool braille_at(const std::string& line, std::size_t& at) {
    // Braille cells are U+2800..U+28FF: E2 A0..A3 xx in UTF-8.
    if (at + 2 < line.size() && static_cast<unsigned char>(line[at]) == 0xE2 &&
        (static_cast<unsigned char>(line[at + 1]) & 0xFC) == 0xA0) {
        at += 3;
        return true;
    }
    return false;
}

// The cells of text output, one string of flags a row: 'b' for a braille
// cell, else the character.
std::vector<std::string> cell_rows(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string cells;
        for (std::size_t at = 0; at < line.size();) {
            // A byte that does not start a braille cell becomes one cell of its own.
            if (braille_at(line, at)) cells += 'b';
            else cells += line[at++];
        }
        rows.push_back(cells);
    }
    return rows;
}

// The longest run of braille cells along a row (across) or a column, as a
// share of the grid's columns or rows.
double braille_share(const std::vector<std::string>& rows, int columns, bool across) {
    int best = 0;
    if (across) {
        for (const std::string& row : rows)
            for (std::size_t c = 0, run = 0; c < row.size(); ++c) {
                // Any cell that is not braille resets the run.
                run = row[c] == 'b' ? run + 1 : 0;
                best = std::max(best, static_cast<int>(run));
            }
        // The share is of the given column count, not of the row's own length.
        return static_cast<double>(best) / columns;
    }
    for (int c = 0; c < columns; ++c) {
        int run = 0;
        for (const std::string& row : rows) {
            // A row too short to reach column c breaks the run like a non-braille cell.
            run = static_cast<int>(row.size()) > c && row[static_cast<std::size_t>(c)] == 'b' ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return static_cast<double>(best) / static_cast<double>(rows.size());
}

TEST(FittedPictures, TheAxesFillThePictureAndTheLegendNamesTheCurves) {
    // With --color=never the text should hold no colour sequences to break the cell scan.
    const BatchRun run("--png p.png --size 1280x800 --text t.txt --cells 100x30 --color=never", kFourFunctions);
    ASSERT_EQ(run.status, 0) << run.err;
    const Png png(read_file(run.dir / "p.png"));
    ASSERT_TRUE(png.ok());
    // The axes in their colour, on white: at least 80% of the width, 70% of the height.
    const plot::Rgb axes = plot::Palette::of(plot::Theme::light).color(3);
    EXPECT_GE(longest_share(png, axes, true), 0.80);
    EXPECT_GE(longest_share(png, axes, false), 0.70);
    // 500,000 is about half of the 1,024,000 pixels.
    EXPECT_GT(png.count(255, 255, 255, 0, 800), 500000) << "a light background";

    const std::string text = read_file(run.dir / "t.txt");
    const std::vector<std::string> rows = cell_rows(text);
    // One text line for each of the 30 cell rows asked for.
    EXPECT_EQ(rows.size(), 30u);
    EXPECT_GE(braille_share(rows, 100, true), 0.80) << text;
    EXPECT_GE(braille_share(rows, 100, false), 0.65) << text;
    for (const char* name : {"Y1=SIN(X)", "Y2=COS(X)", "Y3=SIN(2*X)/2", "Y4=J0(X)", "Four functions"})
        EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

TEST(FittedPictures, TextAtEightyByTwentyFourAndSmallSizesKeepEveryLabelWhole) {
    struct Case {
        const char* cells;
        double rows_share;
    } cases[] = {{"80x24", 0.60}, {"50x14", 0.5}};
    for (const Case& c : cases) {
        const BatchRun run(std::string("--text - --color=never --cells ") + c.cells,
                           "TITLE Sine\nY1=SIN(X)\nPLOT\nLEGEND OFF\nPLOT\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::size_t gap = run.out.find("\n\n");
        ASSERT_NE(gap, std::string::npos);
        // The two plots are split at the blank line: the first keeps its final newline, and the
        // second starts after the gap.
        const std::string first = run.out.substr(0, gap + 1), second = run.out.substr(gap + 2);
        // atoi stops at the 'x', so atoi(c.cells) is the width, and this reads the height: "50x14"
        // gives 50 columns and 14 rows.
        const int rows = std::atoi(std::strchr(c.cells, 'x') + 1);
        EXPECT_GE(braille_share(cell_rows(first), std::atoi(c.cells), false), c.rows_share) << first;
        // The legend, then none.
        EXPECT_NE(first.find("Y1=SIN(X)"), std::string::npos) << first;
        EXPECT_EQ(second.find("Y1=SIN(X)"), std::string::npos) << second;
        EXPECT_EQ(static_cast<int>(cell_rows(first).size()), rows);
        // The labels under the axis: numbers, rising, a blank at least between them.
        const std::vector<std::string> lines = cell_rows(first);
        // The first plot's last line holds the axis labels. std::stod throws on any word that is
        // not a number, which fails the test.
        const std::string& labels = lines.back();
        std::istringstream in(labels);
        std::vector<double> values;
        for (std::string word; in >> word;) values.push_back(std::stod(word));
        EXPECT_GE(values.size(), 2u) << labels;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << labels;
    }
}

TEST(FittedPictures, ThemesDecideTheBackground) {
    const BatchRun dark("--png d.png --size 320x200 --theme dark", "Y1=SIN(X)\nPLOT\n");
    ASSERT_EQ(dark.status, 0) << dark.err;
    const Png png(read_file(dark.dir / "d.png"));
    // 40,000 is about 62% of the 64,000 pixels.
    EXPECT_GT(png.count(0, 0, 0, 0, 200), 40000) << "black";
    // An empty script is enough here, since only the refused option is checked.
    const BatchRun bad("--theme sepia", "");
    EXPECT_EQ(WEXITSTATUS(bad.status), 2);
    EXPECT_NE(bad.err.find("--theme takes dark, light or auto, not 'sepia'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kelvorin
