// The generated screen font collection is well-formed BDF that serves the
// screen's text requests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BdfFont {
    std::string family;
    int pixel_size = 0;
    int average_width = 0;
    int chars = 0;
    int glyphs = 0;
};

// Reads the font file one line at a time as a single pass: header keywords fill the newest
// BdfFont, each BBX starts a glyph bitmap, and each ENDFONT checks the encodings gathered since
// the previous font.
TEST(BundledScreenFonts, EveryFontIsCompleteBdf) {
    std::ifstream in(std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/KELVORIN.FON");
    ASSERT_TRUE(in);
    std::vector<BdfFont> fonts;
    std::string line;
    // While rows_left is positive, each line is taken as one hex bitmap row and only its length is
    // checked, so keywords are not looked for inside bitmap data.
    int rows_left = 0;
    int row_digits = 0;
    int encoding = -1;
    // Holds the ENCODING values of the current font in file order; it is cleared at each ENDFONT.
    std::vector<int> encodings;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (rows_left > 0) {
            EXPECT_EQ(static_cast<int>(line.size()), row_digits) << line;
            --rows_left;
            continue;
        }
        if (key == "STARTFONT") {
            fonts.emplace_back();
            std::string version;
            words >> version;
            EXPECT_EQ(version, "2.1");
        } else if (key == "FAMILY_NAME") {
            // The substring starts at the first quote, so the stored family keeps its quotes,
            // which is why the check below compares with "\"helv\"".
            fonts.back().family = line.substr(line.find('"'));
        } else if (key == "PIXEL_SIZE") {
            words >> fonts.back().pixel_size;
        } else if (key == "AVERAGE_WIDTH") {
            words >> fonts.back().average_width;
        } else if (key == "CHARS") {
            words >> fonts.back().chars;
        } else if (key == "ENCODING") {
            words >> encoding;
            encodings.push_back(encoding);
        } else if (key == "BBX") {
            int w = 0, h = 0;
            words >> w >> h;
            // Each row is the width rounded up to whole bytes, at two hex digits a byte: a width
            // of 9 gives (9 + 7) / 8 = 2 bytes, so 4 digits.
            row_digits = 2 * ((w + 7) / 8);
            rows_left = 0;
            ASSERT_GE(h, 0);
            fonts.back().glyphs++;
            // The line after BBX is read here directly, so BITMAP must follow BBX at once.
            std::getline(in, line);
            ASSERT_EQ(line, "BITMAP");
            rows_left = h;
        } else if (key == "ENDFONT") {
            // Each font must list exactly 95 codes, 32 through 126 in order.
            ASSERT_EQ(static_cast<int>(encodings.size()), 95);
            for (int i = 0; i < 95; ++i) EXPECT_EQ(encodings[static_cast<std::size_t>(i)], 32 + i);
            encodings.clear();
        }
    }
    ASSERT_EQ(fonts.size(), 10u);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_EQ(fonts[i].family, "\"helv\"");
        // Sizes step by two from 10, so the ten fonts are 10, 12, … 28 pixels.
        EXPECT_EQ(fonts[i].pixel_size, 10 + 2 * static_cast<int>(i));
        EXPECT_EQ(fonts[i].chars, 95);
        EXPECT_EQ(fonts[i].glyphs, 95);
    }
    // Average widths (tenths of a pixel) near 8 and 12 pixels exist.
    bool near8 = false, near12 = false;
    for (const auto& f : fonts) {
        // 70 to 90 tenths is 7 to 9 pixels, and 110 to 130 is 11 to 13.
        near8 = near8 || (f.average_width >= 70 && f.average_width <= 90);
        near12 = near12 || (f.average_width >= 110 && f.average_width <= 130);
    }
    EXPECT_TRUE(near8);
    EXPECT_TRUE(near12);
}

}  // namespace
