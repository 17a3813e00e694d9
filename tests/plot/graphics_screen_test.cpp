#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plot/graphics_screen.h"

namespace kelvorin::plot {
namespace {

// Two tiny "helv" fonts and one of another typeface. The 'A' of the 8-pixel
// font is a 3 x 4 box whose top row is full.
const char kTinyFonts[] =
    "STARTFONT 2.1\n"
    "FAMILY_NAME \"helv\"\nPIXEL_SIZE 8\nAVERAGE_WIDTH 50\nFONT_ASCENT 6\nFONT_DESCENT 2\n"
    "CHARS 2\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 4 0 0\nBITMAP\nE0\nA0\nA0\nE0\nENDCHAR\n"
    "STARTCHAR g\nENCODING 103\nDWIDTH 4 0\nBBX 2 3 1 -2\nBITMAP\nC0\n40\nC0\nENDCHAR\n"
    "ENDFONT\n"
    "STARTFONT 2.1\n"
    "FAMILY_NAME \"helv\"\nPIXEL_SIZE 12\nAVERAGE_WIDTH 80\nFONT_ASCENT 9\nFONT_DESCENT 3\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 8 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
    "ENDFONT\n"
    "STARTFONT 2.1\n"
    "FAMILY_NAME \"cour\"\nPIXEL_SIZE 12\nAVERAGE_WIDTH 120\nFONT_ASCENT 9\nFONT_DESCENT 3\n"
    "STARTCHAR A\nENCODING 65\nDWIDTH 12 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
    "ENDFONT\n";

class GraphicsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.set_graphics_mode();
        screen.set_window(0, 0, 140, 100);
    }
    int count_color(int color) const {
        int n = 0;
        for (int r = 0; r < GraphicsScreen::kHeight; ++r)
            for (int c = 0; c < GraphicsScreen::kWidth; ++c) n += screen.pixel(c, r) == color;
        return n;
    }
    GraphicsScreen screen;
};

TEST_F(GraphicsScreenTest, WindowCornersMapToScreenCorners) {
    screen.set_color(12);
    screen.move_to(0, 0);
    screen.line_to(0, 0);
    screen.move_to(140, 100);
    screen.line_to(140, 100);
    EXPECT_EQ(screen.pixel(0, 479), 12);
    EXPECT_EQ(screen.pixel(639, 0), 12);
    EXPECT_EQ(count_color(12), 2);
}

TEST_F(GraphicsScreenTest, LinesAreOnePixelAndClippedAtTheEdge) {
    screen.set_color(5);
    screen.move_to(-1e9, 50);
    screen.line_to(1e9, 50);  // far outside on both sides: only the visible row
    const int row = static_cast<int>(std::lround(screen.to_row(50)));
    for (int c = 0; c < GraphicsScreen::kWidth; ++c) ASSERT_EQ(screen.pixel(c, row), 5) << c;
    EXPECT_EQ(count_color(5), GraphicsScreen::kWidth);
    screen.set_color(6);
    screen.move_to(-10, -10);
    screen.line_to(-5, 200);  // wholly off the screen
    EXPECT_EQ(count_color(6), 0);
    EXPECT_DOUBLE_EQ(screen.current_x(), -5);
}

TEST_F(GraphicsScreenTest, PaletteIsTheVgaOne) {
    screen.set_color(9);
    screen.move_to(0, 100);
    screen.line_to(0, 100);
    const std::vector<std::uint8_t> rgb = screen.to_rgb();
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    EXPECT_EQ(rgb[0], 85);
    EXPECT_EQ(rgb[1], 85);
    EXPECT_EQ(rgb[2], 255);
    EXPECT_EQ(rgb[3], 0);
    EXPECT_EQ(vga_color(6).g, 85);  // brown, not dark yellow
}

TEST_F(GraphicsScreenTest, RegistersFontsAndSelectsByOptionStrings) {
    EXPECT_EQ(screen.register_font_data(kTinyFonts), 3);
    struct Case { const char* options; int font; } cases[] = {
        {"t'helv'h12w8b", 1},  // exact
        {"t'helv'h9w5b", 0},   // nearest
        {"t'helv'22w12b", 1},  // the 22 carries no option: widest helv
        {"t'HELV'h8", 0},      // exact without best fit, any letter case
        {"t'helv'h10", -1},    // no exact match and no best fit
        {"t'times'h12b", -1},  // no such typeface
        {"t'cour'22w12b", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(screen.select_font(c.options), c.font) << c.options;
}

TEST_F(GraphicsScreenTest, TextHasItsUpperLeftCornerAtTheCurrentPosition) {
    screen.register_font_data(kTinyFonts);
    ASSERT_EQ(screen.select_font("t'helv'h8w5b"), 0);
    screen.set_color(14);
    screen.move_to(70, 50);
    screen.out_text("AgA?");  // '?' has no glyph and is left out
    const int col = static_cast<int>(std::lround(screen.to_col(70)));
    const int row = static_cast<int>(std::lround(screen.to_row(50)));
    // The 'A' is 4 rows high on the baseline, 6 rows below the top.
    EXPECT_EQ(screen.pixel(col, row + 2), 14);
    EXPECT_EQ(screen.pixel(col + 2, row + 2), 14);
    EXPECT_EQ(screen.pixel(col + 1, row + 3), 0);
    EXPECT_EQ(screen.pixel(col, row + 1), 0);
    // The descender of 'g' reaches two rows below the baseline.
    EXPECT_EQ(screen.pixel(col + 5, row + 7), 14);
    EXPECT_EQ(count_color(14), 10 + 5 + 10);
    EXPECT_EQ(screen.text_width_pixels("AgA?"), 12);
}

TEST_F(GraphicsScreenTest, FontWithDamagedGlyphsIsNeverSelected) {
    const std::string bad =
        "STARTFONT 2.1\nFAMILY_NAME \"helv\"\nPIXEL_SIZE 12\nAVERAGE_WIDTH 80\nFONT_ASCENT 9\nFONT_DESCENT 3\n"
        "STARTCHAR A\nENCODING 65\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n";
    EXPECT_EQ(screen.register_font_data(bad + kTinyFonts), 4);
    EXPECT_EQ(screen.select_font("t'helv'h12w8b"), 2);  // the sound 12-pixel font
    EXPECT_EQ(screen.select_font("t'helv'h12w8"), 2);
}

TEST(BdfFont, DamagedFontsAreLeftOutAndTheRestKept) {
    const std::string good =
        "STARTFONT 2.1\nFAMILY_NAME \"helv\"\nPIXEL_SIZE 10\nAVERAGE_WIDTH 60\nFONT_ASCENT 8\nFONT_DESCENT 2\n"
        "STARTCHAR A\nENCODING 65\nDWIDTH 6 0\nBBX 2 1 0 0\nBITMAP\nC0\nENDCHAR\nENDFONT\n";
    const std::string damaged[] = {
        "STARTFONT 2.1\nPIXEL_SIZE 10\nFONT_ASCENT 8\nSTARTCHAR A\nENCODING 65\nBBX 8 3 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n",
        "STARTFONT 2.1\nPIXEL_SIZE 10\nSTARTCHAR A\nENCODING 65\nBBX 99999 2 0 0\nBITMAP\nFF\nFF\nENDCHAR\nENDFONT\n",
        "STARTFONT 2.1\nPIXEL_SIZE 10\nSTARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\nZZ\nENDCHAR\nENDFONT\n",
        "STARTFONT 2.1\nPIXEL_SIZE 10\nSTARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\n",
    };
    for (const auto& bad : damaged) {
        const auto fonts = read_bdf_collection(bad + good);
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0].pixel_size, 10);
        EXPECT_EQ(fonts[0].family, "helv");
    }
    // Scanning looks only for where each font's glyphs end: damage inside
    // them shows when the glyphs are loaded, a cut font at once.
    const std::string cut = "STARTFONT 2.1\nPIXEL_SIZE 10\nSTARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\n";
    struct ScanCase {
        std::string text;
        size_t fonts;
        bool loads;
    } scans[] = {
        {cut + good + cut, 1, true},
        {damaged[2] + good, 2, false},
        {good.substr(0, good.size() - 1), 1, true},  // no line feed after ENDFONT
        {good.substr(0, good.size() - 8) + "ENDFONT\r\n" + good, 2, true},
        // Bitmap rows may carry spaces around their one word of hex digits.
        {std::string(good).replace(good.find("C0\n"), 3, " \tC0F \r\n"), 1, true},
        {std::string(good).replace(good.find("C0\n"), 3, "C 0\n"), 1, false},
    };
    for (auto& c : scans) {
        auto fonts = scan_bdf_collection(c.text);
        ASSERT_EQ(fonts.size(), c.fonts) << c.text;
        if (c.fonts == 0) continue;
        EXPECT_EQ(load_bdf_glyphs(fonts[0]), c.loads) << c.text;
        EXPECT_EQ(fonts[0].glyph('A') != nullptr, c.loads) << c.text;
        if (c.loads) {
            EXPECT_EQ(fonts[0].glyph('A')->rows, std::vector<std::uint8_t>{0xC0}) << c.text;
        }
        EXPECT_EQ(read_bdf_collection(c.text).size(), c.loads ? c.fonts : c.fonts - 1) << c.text;
    }
    GraphicsScreen screen;
    EXPECT_LE(screen.register_fonts("/nonexistent/KELVORIN.FON"), 0);
    EXPECT_LE(screen.register_font_data("not a font"), 0);
}

}  // namespace
}  // namespace kelvorin::plot


namespace kelvorin::plot {
namespace {

// Only a regular file with something in it registers: a directory, an
// empty file and a FIFO that nobody writes are refused at once, never
// waited on.
TEST(ScreenFontFiles, PathsThatAreNotFontFilesAreRefusedAtOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path("plot_scratch") / "font_files";
    fs::remove_all(dir);
    fs::create_directories(dir / "a_directory");
    std::ofstream(dir / "empty.fon").close();
    ASSERT_EQ(mkfifo((dir / "fifo.fon").c_str(), 0600), 0);
    GraphicsScreen screen;
    for (const char* name : {"a_directory", "empty.fon", "fifo.fon"}) {
        EXPECT_LE(screen.register_fonts((dir / name).string()), 0) << name;
    }
    fs::copy_file(std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/KELVORIN.FON", dir / "copy.fon");
    EXPECT_GT(screen.register_fonts((dir / "copy.fon").string()), 0);
    // The glyphs are read from the registered file when a font is first
    // selected, which still works once the file is gone.
    fs::remove_all(dir);
    ASSERT_GE(screen.select_font("t'helv'h12w8b"), 0);
    EXPECT_GT(screen.text_width_pixels("-1000"), 0);
}

}  // namespace
}  // namespace kelvorin::plot

namespace kelvorin::plot {
namespace {

// The plot places text by the widths it asks the fonts for: 12 pixels a
// character for the title and 8 for the label digits. The bundled fonts must
// keep to those widths, or titles sit off the middle and labels off their ticks.
TEST(BundledScreenFonts, TitlesAndLabelsTakeTheWidthsThePlotAsksFor) {
    GraphicsScreen screen;
    ASSERT_GT(screen.register_fonts(std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/KELVORIN.FON"), 0);
    ASSERT_GE(screen.select_font("t'helv'22w12b"), 0);
    for (const char* title : {"A sine wave", "Four functions of 2000 points", "Fourier series of a square wave"}) {
        const double per_char = static_cast<double>(screen.text_width_pixels(title)) / std::strlen(title);
        EXPECT_NEAR(per_char, 12.0, 0.8) << title;
    }
    ASSERT_GE(screen.select_font("t'helv'h12w8b"), 0);
    for (const char* label : {"-1000", "0.25", "1.5E-03", "12345678"}) {
        const double per_char = static_cast<double>(screen.text_width_pixels(label)) / std::strlen(label);
        EXPECT_NEAR(per_char, 8.0, 1.2) << label;
    }
}

}  // namespace
}  // namespace kelvorin::plot
