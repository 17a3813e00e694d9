// Soft fonts: reading download streams (sound and damaged), choosing a font,
// measuring and drawing text.
#include "printer/soft_font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "printer_test_support.h"

namespace kelvorin {
namespace {

using test::FontFile;

// An opener that serves one file's bytes from memory and counts the calls.
struct MemoryOpener {
    // Holds the file's bytes; the opener below reads them at each call, so changing bytes between
    // calls serves new contents.
    explicit MemoryOpener(std::string contents = {}) : bytes(std::move(contents)) {}
    std::string bytes;
    bool present = true;
    std::vector<std::string> names;
    // The returned opener captures this, so the MemoryOpener must outlive it. Each call records
    // the requested name, then yields null when present is false, otherwise a fresh temporary file
    // holding bytes, rewound to its start.
    FontFileOpener opener() {
        return [this](const std::string& name) -> std::FILE* {
            names.push_back(name);
            if (!present) return nullptr;
            std::FILE* f = std::tmpfile();
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::rewind(f);
            return f;
        };
    }
};

// A 1350 x 964 page with the plot window: 9.64 dots a unit vertically.
RasterCanvas plot_page() {
    RasterCanvas canvas;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void
    // and this one returns the canvas.
    EXPECT_TRUE(canvas.begin_page(1350, 964, 2));
    // A 140-unit window over 1350 dots also gives about 9.64 dots a unit horizontally, so widths
    // and heights scale alike.
    canvas.set_window(0, 140, 0, 100);
    return canvas;
}

TEST(SoftFontReading, FieldsComeFromTheDescriptorsBigEndian) {
    FontFile file;
    file.raw("\x1b" "E")                 // two-byte sequence, ignored
        .command("&l", 0, 'O')           // other parameterised sequence, ignored
        .command("*c", 1, 'D')
        .font(37, 42)                    // pitch 37 -> 10 dots, height 42 -> 11
        .glyph('0', -2, 7, 10, 2, 37, {0xFF, 0xFF, 0x81, 0x7F})
        .glyph('A', 1, -3, 3, 1, -5, {0xFF})
        .font(40, 1601)                  // a second font: 10 and 400 dots
        .glyph('}', 0, 0, 8, 1, 32, {0xAA});
    MessageLog messages;
    SoftFontSet set;
    // ASSERT so that the font and glyph lookups below never index an empty set.
    ASSERT_TRUE(set.load_font_data(file.bytes(), messages));
    ASSERT_EQ(set.fonts().size(), 2u);
    const SoftFont& first = set.font(0);
    EXPECT_EQ(first.space_width, 10);
    EXPECT_EQ(first.height, 11);
    const SoftGlyph* zero = first.glyph('0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->left_offset, -2);
    EXPECT_EQ(zero->top_offset, 7);
    EXPECT_EQ(zero->width, 10);
    EXPECT_EQ(zero->height, 2);
    // Advances follow the rule noted below: 37 becomes (37 + 3) / 4 = 10 dots.
    EXPECT_EQ(zero->advance, 10);
    // A 10-dot row keeps only the first 2 bits of its second byte.
    EXPECT_EQ(zero->rows, (std::vector<std::uint8_t>{0xFF, 0xC0, 0x81, 0x40}));
    const SoftGlyph* a = first.glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->top_offset, -3);
    EXPECT_EQ(a->advance, 0);  // (-5 + 3) / 4 divides toward zero
    // A 3-dot row keeps the top 3 bits of 0xFF: 0xE0.
    EXPECT_EQ(a->rows, (std::vector<std::uint8_t>{0xE0}));
    // '}' follows the second font descriptor, so only that font has it: each descriptor starts a
    // new glyph table.
    EXPECT_EQ(first.glyph('}'), nullptr);
    EXPECT_EQ(set.font(1).height, 400);
    ASSERT_NE(set.font(1).glyph('}'), nullptr);
    // The ignored escape sequences pass silently: a sound stream logs nothing.
    EXPECT_TRUE(messages.log().empty());
}

TEST(SoftFontReading, CharactersOutsideTheRangeAreSkippedWithTheirData) {
    FontFile file;
    file.font(40, 40);
    // Codes 32, 10, 126 and 200 lie outside the accepted range; their blocks, data included, are
    // passed over, so the '!' blocks after them still read in step.
    for (int code : {32, 10, 126, 200}) file.glyph(code, 0, 0, 16, 2, 40, {0x1B, 0x1B, 0x1B, 0x1B});
    file.glyph('!', 0, 5, 8, 1, 40, {0x18});
    file.glyph('!', 0, 6, 8, 1, 40, {0x3C});  // a later block replaces the glyph
    MessageLog messages;
    SoftFontSet set;
    ASSERT_TRUE(set.load_font_data(file.bytes(), messages));
    ASSERT_EQ(set.fonts().size(), 1u);
    const SoftFont& font = set.font(0);
    int glyphs = 0;
    // glyphs holds one optional per code; counting the filled ones shows that only '!' was kept.
    for (const auto& g : font.glyphs) glyphs += g.has_value();
    EXPECT_EQ(glyphs, 1);
    ASSERT_NE(font.glyph('!'), nullptr);
    EXPECT_EQ(font.glyph('!')->rows[0], 0x3C);
}

TEST(SoftFontReading, EmptyFileLoadsNothingAndIsNoFailure) {
    MessageLog messages;
    SoftFontSet set;
    // No bytes is a valid stream with no fonts, unlike damaged input.
    EXPECT_TRUE(set.load_font_data("", messages));
    EXPECT_TRUE(set.fonts().empty());
    EXPECT_FALSE(set.failure().has_value());
}

TEST(SoftFontReading, DamagedFilesAreReportedAndLoadNothing) {
    // A well-formed font that starts most cases, so the damage comes after data that would load on
    // its own.
    const std::string good = FontFile().font(40, 40).glyph('1', 0, 4, 8, 2, 32, {1, 2}).bytes();
    struct Case {
        const char* what;
        std::string bytes;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"text instead of ESC", good + "x", "First character of command is not ESC", "Font file is damaged or invalid"},
        {"ESC at the very end", good + "\x1b", "Font file is damaged or invalid", ""},
        {"cut in the command letters", good + "\x1b)s", "Font file is damaged or invalid", ""},
        {"cut in the digits", good + "\x1b)s64", "Font file is damaged or invalid", ""},
        {"descriptor too long", FontFile().font(40, 40, 165).bytes(), "Font descriptor block too long", ""},
        {"descriptor too short", FontFile().font(40, 40, 12).bytes(), "Font file is damaged or invalid", ""},
        {"descriptor cut", FontFile().font(40, 40).bytes().substr(0, 40), "Font file is damaged or invalid", ""},
        {"character before any font", FontFile().glyph('1', 0, 0, 8, 1, 32, {1}).bytes(),
         "Font file is damaged or invalid", ""},
        {"character before any code", FontFile().font(40, 40).glyph_block(0, 0, 8, 1, 32, {1}).bytes(),
         "Font file is damaged or invalid", ""},
        {"character descriptor cut", good + "\x1b*c50E\x1b(s20W\x04\x00", "Font file is damaged or invalid", ""},
        {"raster data cut", FontFile().font(40, 40).glyph('1', 0, 0, 16, 4, 32, {1, 2, 3}).bytes(),
         "Font file is damaged or invalid", ""},
        {"absurd glyph size", FontFile().font(40, 40).glyph('1', 0, 0, 65535, 65535, 32, {1}).bytes(),
         "Font file is damaged or invalid", ""},
        {"over-long command letters", good + "\x1b(abcdefghijk1W", "Font file is damaged or invalid", ""},
        {"huge value", good + "\x1b)s99999999999999999999W", "Font descriptor block too long", ""},
        // Glyphs are built only when a font is chosen; damage in a later font still fails the load.
        {"raster data cut in a later font",
         good + FontFile().font(40, 80).glyph('2', 0, 0, 16, 4, 32, {1, 2, 3}).bytes(),
         "Font file is damaged or invalid", ""},
    };
    for (const auto& c : cases) {
        MessageLog messages;
        SoftFontSet set;
        EXPECT_FALSE(set.load_font_data(c.bytes, messages)) << c.what;
        // Loading is all or nothing: fonts read before the damage are dropped too.
        EXPECT_TRUE(set.fonts().empty()) << c.what;
        ASSERT_TRUE(set.failure().has_value()) << c.what;
        EXPECT_EQ(set.failure()->text(), c.line1) << c.what;
        // The first log line repeats the failure text; only the stray-text case logs a second
        // line.
        EXPECT_EQ(messages.line(1), c.line1) << c.what;
        EXPECT_EQ(messages.line(2), c.line2) << c.what;
    }
}

TEST(SoftFontSelection, NearestHeightWithTiesToTheLaterFont) {
    FontFile file;
    file.font(40, 120).glyph('0', 0, 20, 8, 1, 40, {0xFF})   // height 30
        .font(40, 160).glyph('0', 0, 29, 8, 1, 40, {0xFF})   // height 40
        .font(40, 80);                                        // height 20, no "0"
    MemoryOpener files(file.bytes());
    MessageLog messages;
    SoftFontSet set;
    RasterCanvas canvas = plot_page();
    // target = trunc(size * 9.64 + 0.5)
    struct Case {
        double size;
        int height;
    } cases[] = {{35.0 / 9.64, 40}, {31.0 / 9.64, 30}, {38.0 / 9.64, 40}, {0.0, 20}, {1e6, 40}, {-1e6, 20}};
    for (const auto& c : cases) {
        // The opener is passed at every call, but the check after the loop shows the file is
        // opened only the first time.
        set.select_text_size(c.size, canvas, files.opener(), messages);
        ASSERT_NE(set.current_font(), nullptr);
        EXPECT_EQ(set.current_font()->height, c.height) << c.size;
    }
    EXPECT_EQ(files.names, std::vector<std::string>{"KELVORIN.LJF"});  // read once
    // The chosen height-40 font's '0' has top offset 29, giving a digit height of 30 dots,
    // returned as 30 / 9.64 plot units.
    EXPECT_DOUBLE_EQ(set.select_text_size(35.0 / 9.64, canvas, files.opener(), messages), 30.0 / 9.64);
    // Without a "0" the font height stands in for the digit height.
    EXPECT_DOUBLE_EQ(set.select_text_size(2.0, canvas, files.opener(), messages), 20.0 / 9.64);
    EXPECT_FALSE(set.failure().has_value());
}

TEST(SoftFontSelection, EachChosenFontDrawsItsOwnGlyphs) {
    // Two files read from buffers that are gone before any glyph is built.
    MessageLog messages;
    SoftFontSet set;
    ASSERT_TRUE(set.load_font_data(
        FontFile().font(40, 40).glyph('1', 0, 1, 8, 1, 32, {0xC0}).font(40, 80).bytes(), messages));
    ASSERT_TRUE(set.load_font_data(
        std::string(FontFile().font(40, 80).glyph('1', 0, 1, 8, 1, 48, {0x18}).glyph('1', 0, 1, 8, 1, 48, {0x81})
                        .bytes()),
        messages));
    // The second load adds to the first instead of replacing it: two fonts plus one.
    ASSERT_EQ(set.fonts().size(), 3u);
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(32, 4, 2));
    canvas.set_window(0, 32, 0, 4);
    // The fonts are already in the set, and the empty log checked at the end shows this null
    // opener caused no failure.
    const FontFileOpener no_file = [](const std::string&) { return nullptr; };
    // Height 10 is the first font; height 20 ties and goes to the later file's font.
    for (const auto& [size, picture, advance] : {std::tuple{10.0, "##..............", 8},
                                                 std::tuple{20.0, "#......#........", 12},
                                                 std::tuple{10.0, "##..............", 8}}) {
        // A fresh page each round, so each picture holds only that round's glyph.
        ASSERT_TRUE(canvas.begin_page(32, 4, 2));
        set.select_text_size(size, canvas, no_file, messages);
        // The window maps one dot to one unit, so widths read in dots: advances 32 and 48 become
        // (32 + 3) / 4 = 8 and (48 + 3) / 4 = 12.
        EXPECT_DOUBLE_EQ(set.text_width("1", canvas, false), advance);
        canvas.move_to(0, 2);
        set.draw_text("1", canvas, false);
        // Each picture row is 16 cells and a newline, so characters 17 to 32 are the second row,
        // the one holding the glyph.
        EXPECT_EQ(test::picture(canvas, 16, 2).substr(17, 16), picture) << size;
    }
    // The middle font was never given a '1', so height-20 text drew the later file's second '1'
    // block, 0x81.
    EXPECT_EQ(set.font(1).glyph('1'), nullptr);
    EXPECT_TRUE(messages.log().empty());
}

TEST(SoftFontSelection, MissingFileIsLookedForAgainAndDamagedFileFails) {
    MemoryOpener files;
    files.present = false;
    MessageLog messages;
    SoftFontSet set;
    RasterCanvas canvas = plot_page();
    // Without a file, selection returns 0.0 and records no failure, so the next call looks for the
    // file again.
    EXPECT_EQ(set.select_text_size(4.0, canvas, files.opener(), messages), 0.0);
    EXPECT_EQ(set.select_text_size(4.0, canvas, files.opener(), messages), 0.0);
    EXPECT_EQ(files.names.size(), 2u);
    EXPECT_FALSE(set.failure().has_value());
    EXPECT_EQ(set.text_width("12", canvas, false), 0.0);
    set.draw_text("12", canvas, false);
    // With no font, measuring gives zero and drawing leaves the page blank.
    EXPECT_EQ(test::black_dots(canvas), 0);

    files.present = true;
    // An empty file defines no font: as useless as a damaged one.
    for (const char* bytes : {"garbage", ""}) {
        messages.clear_log();
        files.bytes = bytes;
        EXPECT_EQ(set.select_text_size(4.0, canvas, files.opener(), messages), 0.0) << bytes;
        ASSERT_TRUE(set.failure().has_value()) << bytes;
        EXPECT_THAT(messages.log(), ::testing::Contains("Font file is damaged or invalid")) << bytes;
    }

    files.bytes = FontFile().font(40, 40).glyph('0', 0, 9, 8, 1, 40, {0xFF}).bytes();
    // 4.0 gives target trunc(38.56 + 0.5) = 39; the only font, height 10, serves it.
    EXPECT_DOUBLE_EQ(set.select_text_size(4.0, canvas, files.opener(), messages), 10.0 / 9.64);
    // A later good file clears the failure left by the damaged one.
    EXPECT_FALSE(set.failure().has_value());
}

TEST(SoftFontText, WidthSumsAdvancesAndSpaces) {
    const std::string bytes =
        FontFile().font(30, 40).glyph('5', 0, 9, 8, 1, 44, {0xFF}).glyph('~' - 1, 0, 0, 8, 1, 44, {1}).bytes();
    MemoryOpener files(bytes);
    MessageLog messages;
    SoftFontSet set;
    RasterCanvas canvas = plot_page();
    // Size 1.0 gives target trunc(9.64 + 0.5) = 10, served by the only font.
    set.select_text_size(1.0, canvas, files.opener(), messages);
    const double x_scale = canvas.x_scale();
    // Pitch 30 gives a space of (30 + 3) / 4 = 8 dots and advance 44 gives 11, so "5 5" spans 11 +
    // 8 + 11 = 30 dots, turned into plot units by the horizontal scale.
    EXPECT_DOUBLE_EQ(set.text_width("5 5", canvas, false), (2 * 11 + 8) / x_scale);
    // '~' and byte 0xC8 are outside the range and 'A' has no glyph; none adds width, not even a
    // space. The literal is split so the escape does not take 'A' as one more hex digit.
    EXPECT_DOUBLE_EQ(set.text_width("5~\xc8" "A", canvas, false), 11 / x_scale);
    EXPECT_DOUBLE_EQ(set.text_width("5 5", canvas, true), 1.0);
}

TEST(SoftFontText, GlyphsAreShiftedIntoPlaceAndOred) {
    SoftGlyph g;
    g.width = 10;
    g.height = 2;
    g.advance = 12;
    g.left_offset = 1;
    g.top_offset = 3;
    g.rows = {0xFF, 0xC0, 0x81, 0x40};
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(40, 10, 2));
    // Given before the window, in dot columns and rows; drawing ORs dots in, so this one survives.
    canvas.fill_span(5, 0, 0);  // an existing dot stays
    canvas.set_window(0, 40, 0, 10);
    canvas.move_to(7, 2);  // column 7, row 8: x0 = 8, rows 5 and 6
    SoftFontSet::draw_glyph(g, canvas);
    // The pen moves right by the advance, 7 + 12 = 19, and keeps its row.
    EXPECT_EQ(canvas.cur_col(), 19);
    EXPECT_EQ(canvas.cur_row(), 8);
    // Each picture row is 24 cells plus a newline, so 5 * 25 starts row 5 and 50 characters cover
    // rows 5 and 6. Row 6 holds 0x81 then 0x40: dots at columns 8, 15 and 17.
    EXPECT_EQ(test::picture(canvas, 24, 10).substr(5 * 25, 50),
              "#.......##########......\n"
              "........#......#.#......\n");
    ASSERT_TRUE(canvas.begin_page(40, 10, 2));
    canvas.move_to(2, 2);  // x0 = 3: each byte spreads over two
    SoftFontSet::draw_glyph(g, canvas);
    EXPECT_EQ(test::picture(canvas, 24, 10).substr(5 * 25, 50),
              "...##########...........\n"
              "...#......#.#...........\n");
}

TEST(SoftFontText, GlyphsOffThePageAreClipped) {
    SoftGlyph g;
    g.width = 16;
    g.height = 4;
    g.advance = 16;
    g.top_offset = 2;
    g.rows.assign(8, 0xFF);
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(13, 3, 2));
    // Columns -20 and 30 lie wholly off the page, -5 and 12 only partly; with 0 and 5 they cover
    // columns 0 to 12.
    for (int col : {-20, -5, 0, 5, 12, 30}) {
        canvas.set_cur_col(col);
        SoftFontSet::draw_glyph(g, canvas);  // rows -2..1 at cur_row 0
    }
    // Glyph rows -2 and -1 fall above the page, so only page rows 0 and 1 fill; row 2 lies below
    // the glyph.
    EXPECT_EQ(test::picture(canvas, 13, 3),
              "#############\n"
              "#############\n"
              ".............\n");
    // Thirteen columns use five bits of the row's second byte; 0xF8 shows the three padding bits
    // stay clear although glyphs reach further.
    EXPECT_EQ(canvas.row_address(0)[1], 0xF8);  // nothing past column 12
}

TEST(SoftFontText, DrawTextMovesThePenAndSkipsUnknownCharacters) {
    const std::string bytes = FontFile().font(30, 40).glyph('1', 0, 1, 8, 1, 40, {0x80}).bytes();
    MemoryOpener files(bytes);
    MessageLog messages;
    SoftFontSet set;
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(64, 4, 2));
    canvas.set_window(0, 64, 0, 4);
    set.select_text_size(1.0, canvas, files.opener(), messages);
    canvas.move_to(0, 2);  // baseline row 2
    // '1' advances (40 + 3) / 4 = 10 and the space 8, while '~', '2' and byte 1 add nothing, so
    // the second '1' starts at column 18. The split literal keeps the escape from swallowing that
    // '1'.
    set.draw_text("1 ~2\x01" "1", canvas, false);
    EXPECT_EQ(canvas.cur_col(), 10 + 8 + 10);
    EXPECT_EQ(test::picture(canvas, 24, 2),
              "........................\n"
              "#.................#.....\n");
    canvas.move_to(0, 2);
    set.draw_text("1111", canvas, true);  // debug: draws nothing
    // The two dots are the earlier pair: the debug call neither draws nor moves the pen.
    EXPECT_EQ(test::black_dots(canvas), 2);
    EXPECT_EQ(canvas.cur_col(), 0);
}

TEST(SoftFontBundled, CoversEveryTextSizeOfEveryPrintablePage) {
    SoftFontSet set;
    MessageLog messages;
    const std::string path = std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/KELVORIN.LJF";
    ASSERT_TRUE(set.load_font_file(path, open_font_file_plain, messages)) << messages.last();
    std::vector<bool> height_present(64, false);
    for (std::size_t i = 0; i < set.fonts().size(); ++i) {
        const SoftFont* font = &set.font(i);
        ASSERT_GT(font->height, 0);
        // Heights of 64 or more are not recorded; the targets checked below stay under 64.
        if (font->height < 64) height_present[static_cast<std::size_t>(font->height)] = true;
        for (int code = SoftFont::kFirstCode; code <= SoftFont::kLastCode; ++code) {
            EXPECT_NE(font->glyph(code), nullptr) << font->height << " " << code;
        }
        EXPECT_GT(font->glyph('0')->top_offset, 0);
        EXPECT_GT(font->space_width, 0);
    }
    // Widths from 1 inch to the largest page; the plot code asks for 100/24.
    for (const auto& [dpi, largest] : {std::pair{150, 1185}, std::pair{300, 1350}}) {
        for (int width = dpi; width <= largest; ++width) {
            // The page height is five sevenths of its width, and the target is that height over
            // 24, rounded: width 1350 gives height 964 and target trunc(40.17 + 0.5) = 40.
            const int height = static_cast<int>(std::trunc(width * 0.7142857142857143));
            const int target = static_cast<int>(std::trunc(100.0 / 24.0 * (height / 100.0) + 0.5));
            // Keeps the index into height_present within its 64 entries.
            ASSERT_LT(target, 64);
            EXPECT_TRUE(height_present[static_cast<std::size_t>(target)]) << dpi << " dpi, width " << width;
        }
    }
}

}  // namespace
}  // namespace kelvorin

namespace kelvorin {
namespace {

TEST(SoftFontReading, RandomlyDamagedFilesNeverReadPastTheirData) {
    const std::string good = test::FontFile()
                                 .font(40, 40)
                                 .glyph('0', -1, 9, 12, 3, 40, {1, 2, 3, 4, 5, 6})
                                 .glyph('1', 0, 9, 8, 2, 40, {7, 8})
                                 .bytes();
    // A fixed seed damages the bytes the same way on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
        }
        // In one round of three the data is also cut to a random shorter length, possibly empty;
        // bytes is never empty when its size is taken, since good is not.
        if (random() % 3 == 0) bytes.resize(random() % bytes.size());
        MessageLog messages;
        SoftFontSet set;
        const bool loaded = set.load_font_data(bytes, messages);
        // Whatever the damage, the returned result and the recorded failure agree.
        EXPECT_EQ(loaded, !set.failure().has_value());
        RasterCanvas canvas;
        ASSERT_TRUE(canvas.begin_page(64, 16, 2));
        canvas.set_window(0, 64, 0, 16);
        // With a null opener only fonts loaded above, if any, can be chosen; selecting and drawing
        // must cope with a set that holds none.
        set.select_text_size(1.0, canvas, [](const std::string&) { return nullptr; }, messages);
        canvas.move_to(1, 4);
        set.draw_text("0101", canvas, false);
    }
}

}  // namespace
}  // namespace kelvorin
