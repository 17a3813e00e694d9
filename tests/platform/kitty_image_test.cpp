#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kitty_image.h"

namespace kelvorin::platform {
namespace {

std::vector<std::uint8_t> base64_decode(const std::string& text) {
    // Base64 alphabet: A-Z, a-z, 0-9, '+' and '/' map to 0..63; any other character, such as '='
    // padding, gives -1 and is skipped.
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
        // Six bits are added per character, and a byte is emitted once eight are waiting. For
        // "QQ", the two 6-bit values 16 give twelve bits; the top eight, 65, are emitted and four
        // bits remain.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

// Reads the image back: the sequences' keys and the pixels.
TEST(KittyImage, DecodesBackToThePictureInChunks) {
    const int width = 120, height = 90;
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width * height * 3));
    // The fixed seed keeps the noise the same on every run, and random bytes hardly compress.
    std::mt19937 random(7);  // noise: too much to compress into one chunk
    for (auto& byte : rgb) byte = static_cast<std::uint8_t>(random());
    const std::string text = kitty_image(rgb.data(), width, height, 16, 6);

    std::string payload;
    std::vector<std::string> controls;
    for (size_t at = 0; at < text.size();) {
        ASSERT_EQ(text.compare(at, 3, "\x1b_G"), 0) << at;
        const size_t end = text.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        const std::string body = text.substr(at + 3, end - at - 3);
        const size_t semicolon = body.find(';');
        controls.push_back(body.substr(0, semicolon));
        const std::string part = body.substr(semicolon + 1);
        EXPECT_LE(part.size(), 4096u);
        payload += part;
        at = end + 2;
    }
    // At least three sequences means there is a first, a middle and a last; only the last has m=0.
    ASSERT_GE(controls.size(), 3u);
    EXPECT_EQ(controls.front(), "a=T,q=2,f=24,o=z,s=120,v=90,c=16,r=6,C=1,m=1");
    for (size_t i = 1; i + 1 < controls.size(); ++i) EXPECT_EQ(controls[i], "m=1");
    EXPECT_EQ(controls.back(), "m=0");

    const std::vector<std::uint8_t> packed = base64_decode(payload);
    std::vector<std::uint8_t> unpacked(rgb.size());
    // uncompress reads the buffer's capacity from size and writes back the length it actually
    // produced.
    uLongf size = unpacked.size();
    ASSERT_EQ(uncompress(unpacked.data(), &size, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(size, rgb.size());
    EXPECT_EQ(unpacked, rgb);

    EXPECT_EQ(kitty_image(rgb.data(), 0, 10, 1, 1), "");
}

}  // namespace
}  // namespace kelvorin::platform
