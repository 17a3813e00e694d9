#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/worker_pool.h"
#include "support/fixed_recorder.h"
#include "terminal_pictures/kitty_image.h"
#include "terminal_pictures/terminal_presenter.h"
#include "plot/plot_picture.h"
#include "render/smooth_renderer.h"

namespace kelvorin::terminal_pictures {
namespace {

// Returns the bytes of base64 text. Any character outside the alphabet, padding '=' included, is
// skipped.
std::vector<std::uint8_t> base64_decode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<std::uint8_t> out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        // Each character adds six bits, and a byte comes out once at least 8 are pending. bits
        // keeps older bits above, but the cast keeps only the low 8. Example: "QQ" gives 16 and
        // 16, so bits is 1040 with count 12, and 1040 >> 4 is 65.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

struct KittyImage {
    std::vector<std::string> controls;  // the keys of each sequence
    std::vector<std::uint8_t> pixels;   // inflated payload
    // Starts as a zlib error so that a picture never inflated cannot pass as Z_OK.
    int inflate_status = Z_DATA_ERROR;
};

// Splits the text into its sequences and inflates the payload with zlib.
KittyImage read_kitty(const std::string& text, std::size_t expected_size) {
    KittyImage image;
    std::string payload;
    for (size_t at = 0; at < text.size();) {
        EXPECT_EQ(text.compare(at, 3, "\x1b_G"), 0) << at;
        const size_t end = text.find("\x1b\\", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated sequence at " << at;
            break;
        }
        const std::string body = text.substr(at + 3, end - at - 3);
        const size_t semicolon = body.find(';');
        image.controls.push_back(body.substr(0, semicolon));
        const std::string part = body.substr(semicolon + 1);
        // Each chunk must be whole 4-character groups and at most 4096 long, so the chunks join
        // into one base64 text with no padding inside it.
        EXPECT_LE(part.size(), 4096u);
        EXPECT_EQ(part.size() % 4, 0u);
        payload += part;
        at = end + 2;
    }
    const std::vector<std::uint8_t> packed = base64_decode(payload);
    // 16 bytes of slack past the expected size let a slightly longer result inflate and then fail
    // the pixel comparison, rather than stop with a buffer error. The resize keeps only the bytes
    // uncompress wrote.
    image.pixels.resize(expected_size + 16);
    uLongf size = image.pixels.size();
    image.inflate_status = uncompress(image.pixels.data(), &size, packed.data(), packed.size());
    image.pixels.resize(size);
    return image;
}

TEST(KittyImage, SequencesCarryTheKeysAndChunksOfThePicture) {
    const int width = 120, height = 90;
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width * height * 3));
    // 32400 random bytes barely compress, so the payload needs several chunks, and the first,
    // middle and last control keys can all be checked.
    std::mt19937 random(7);  // noise: too much to compress into one chunk
    for (auto& byte : rgb) byte = static_cast<std::uint8_t>(random());
    KittyEncoder encoder;
    const KittyImage image = read_kitty(encoder.encode(rgb.data(), width, height, 16, 6), rgb.size());
    ASSERT_GE(image.controls.size(), 3u);
    // The first sequence carries every key with m=1. s and v are the pixel size, and c and r are
    // the 16 columns and 6 rows passed to encode. Middle sequences carry only m=1, and the last
    // carries m=0.
    EXPECT_EQ(image.controls.front(), "a=T,q=2,f=24,o=z,s=120,v=90,c=16,r=6,C=1,m=1");
    for (size_t i = 1; i + 1 < image.controls.size(); ++i) EXPECT_EQ(image.controls[i], "m=1");
    EXPECT_EQ(image.controls.back(), "m=0");
    ASSERT_EQ(image.inflate_status, Z_OK);
    EXPECT_EQ(image.pixels, rgb);

    // A zero width or null pixel data gives empty text.
    EXPECT_EQ(encoder.encode(rgb.data(), 0, 10, 1, 1), "");
    EXPECT_EQ(encoder.encode(nullptr, 10, 10, 1, 1), "");
}

// The picture as the presenter sends it to a kitty terminal: the smooth
// plot, read back through base64 and zlib, is the picture rendered, also
// when it is drawn and deflated in bands side by side.
TEST(KittyImage, PresenterSendsTheRenderedPlot) {
    plot::PlotPicture picture;
    picture.set_part(plot::PicturePart::axes);
    picture.set_color(3);
    picture.move_to(10, 50);
    picture.line_to(130, 50);
    picture.set_part(plot::PicturePart::curves);
    picture.set_color(4);
    picture.move_to(10, 10);
    picture.line_to(130, 90);
    // The renderer's callback finds nothing.
    render::SmoothRenderer renderer([]() -> std::optional<std::string> { return std::nullopt; });
    // The terminal reports 48 x 19 cells, 480 x 380 pixels and no output descriptor (-1); the
    // environment selects the Kitty TERM.
    TerminalPresenter presenter({{}, {}, [] { return -1; }, [](int& c, int& r) { c = 48, r = 19; },
                                 [](int& w, int& h) { w = 480, h = 380; }, {}},
                                {"TERM=xterm-kitty"});
    presenter.set_graphics(TerminalGraphics{PictureMode::Kitty, false, 10, 20});
    presenter.set_smooth_renderer(&renderer);
    test_support::FixedRecorder plot(picture);
    WorkerPool workers(1);
    // 48 x 18 cells of 10 x 20: the picture is 480 x 360.
    for (int round = 0; round < 4; ++round) {
        // Rounds 0 and 1 draw serially, the second with the state left by the first. From round 2
        // the renderer and presenter share one worker, and drawing and deflating in bands must
        // still give the serially rendered picture.
        if (round == 2) {
            renderer.set_workers(&workers);
            presenter.set_workers(&workers);
        }
        const std::string text = presenter.render_plot(plot, {0, 0, 48, 18});
        // Cursor moves may come before the picture, so reading starts at the first ESC _ G.
        const std::size_t start = text.find("\x1b_G");
        ASSERT_NE(start, std::string::npos);
        const std::vector<std::uint8_t> rendered = renderer.render_rgb(picture, 480, 360);
        const KittyImage image = read_kitty(text.substr(start), rendered.size());
        // The prefix shows the 480 x 360 picture of the 48 x 18 area; the keys after it are not
        // pinned down.
        EXPECT_EQ(image.controls.front().rfind("a=T,q=2,f=24,o=z,s=480,v=360,", 0), 0u) << image.controls.front();
        ASSERT_EQ(image.inflate_status, Z_OK);
        EXPECT_TRUE(image.pixels == rendered);
    }
}

}  // namespace
}  // namespace kelvorin::terminal_pictures
