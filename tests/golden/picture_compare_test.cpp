// The golden check's picture comparer: pictures match by their decoded
// pixels however they are packed, and a difference is reported at its first
// pixel with both values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "render/picture_files.h"
#include "render/png_file.h"
#include "support/scratch_files.h"

namespace kelvorin {
namespace {

using test_support::ScratchDirectory;

// Holds the comparer's exit code and everything it printed; the status stays -1 when the command
// could not be started or did not exit normally.
struct Comparison {
    int status = -1;
    std::string output;
};

Comparison compare(const std::filesystem::path& expected, const std::filesystem::path& actual) {
    // The comparer binary is run through the shell from the test build directory, and "2>&1" folds
    // its error stream into the one read back, so messages on either stream land in output.
    const std::string command = std::string(KELVORIN_TEST_BINARY_DIR "/kelvorin-picture-compare ") +
                                expected.string() + " " + actual.string() + " 2>&1";
    Comparison result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 256> chunk;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) result.output.append(chunk.data(), n);
    const int status = pclose(pipe);
    // pclose gives the wait status, not the exit code. A comparer killed by a signal yields -1, so
    // it cannot pass as 0 (same), 1 (differs) or 2 (unreadable file).
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A 4 x 3 picture of palette entries: the first entry on the diagonal, the second elsewhere.
constexpr int kWidth = 4, kHeight = 3;
// Only the first two entries are given; the other fourteen are value-initialised and no picture
// here uses them.
const plot::Rgb kPalette[16] = {{255, 255, 255}, {0, 0, 170}};

std::vector<std::uint8_t> indices() {
    std::vector<std::uint8_t> picture(kWidth * kHeight, 1);
    // Index i * kWidth + i is pixel (i, i), so the 4 x 3 picture gets entry 0 at (0,0), (1,1) and
    // (2,2): three white pixels and nine blue ones.
    for (int i = 0; i < kHeight; ++i) picture[static_cast<std::size_t>(i * kWidth + i)] = 0;
    return picture;
}

// The same picture as 8-bit RGB, written by libpng rather than the palette writer.
std::vector<std::uint8_t> rgb_of(const std::vector<std::uint8_t>& picture) {
    // Each palette index becomes three bytes r, g, b in pixel order, so the 12 pixels give 36
    // bytes.
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : picture) {
        rgb.push_back(kPalette[index].r);
        rgb.push_back(kPalette[index].g);
        rgb.push_back(kPalette[index].b);
    }
    return rgb;
}

void write_palette(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& picture) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // An ASSERT in a void helper returns from this helper only; the calling test carries on.
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(render::write_palette_png(out, width, height, picture.data(), kPalette));
    std::fclose(out);
}

TEST(PictureCompare, SamePixelsMatchHoweverPacked) {
    ScratchDirectory dir("compare");
    write_palette(dir.file("palette.png"), kWidth, kHeight, indices());
    ASSERT_TRUE(render::write_png_rgb(dir.file("rgb.png"), kWidth, kHeight, rgb_of(indices()).data()));
    // The files must differ byte for byte, so a match can only come from decoding the pixels.
    ASSERT_NE(dir.read("palette.png"), dir.read("rgb.png"));

    const Comparison same = compare(dir.file("palette.png"), dir.file("rgb.png"));
    EXPECT_EQ(same.status, 0) << same.output;
    EXPECT_EQ(same.output, "");
}

TEST(PictureCompare, NamesTheFirstDifferingPixel) {
    ScratchDirectory dir("compare");
    write_palette(dir.file("expected.png"), kWidth, kHeight, indices());
    std::vector<std::uint8_t> altered = indices();
    // Index is row * kWidth + column; both pixels are blue in indices() and become white. The
    // comparer names (2, 1) because row 1 comes before row 2.
    altered[1 * kWidth + 2] = 0;  // (2, 1)
    altered[2 * kWidth + 3] = 0;  // (3, 2)
    ASSERT_TRUE(render::write_png_rgb(dir.file("actual.png"), kWidth, kHeight, rgb_of(altered).data()));

    const Comparison differs = compare(dir.file("expected.png"), dir.file("actual.png"));
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.output.find("pixel (2, 1) differs: expected RGBA(0,0,170,255), actual RGBA(255,255,255,255) "
                                  "(2 of 12 pixels differ)"),
              std::string::npos)
        << differs.output;
}

TEST(PictureCompare, ReportsASizeChangeAndAFileThatIsNoPicture) {
    ScratchDirectory dir("compare");
    write_palette(dir.file("expected.png"), kWidth, kHeight, indices());
    // Width and height are swapped while the 12 indices stay the same, so only the size check can
    // tell the files apart.
    write_palette(dir.file("wider.png"), kHeight, kWidth, indices());
    dir.write("broken.png", "not a picture");

    const Comparison size = compare(dir.file("expected.png"), dir.file("wider.png"));
    EXPECT_EQ(size.status, 1);
    EXPECT_NE(size.output.find("size differs: expected 4x3, actual 3x4"), std::string::npos) << size.output;
    const Comparison broken = compare(dir.file("expected.png"), dir.file("broken.png"));
    // Status 2 keeps an unreadable file apart from a real difference, and the message must name
    // that file.
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.output.find("broken.png"), std::string::npos) << broken.output;
}

}  // namespace
}  // namespace kelvorin
