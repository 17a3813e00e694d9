// kelvorin-picture-compare EXPECTED.png ACTUAL.png
//
// Compares two PNG pictures by their decoded pixels, so that two files
// holding the same picture match however they were compressed or packed
// (palette, grey, RGB). Both are read as 8-bit RGBA. Exit status 0 when they
// match; 1 when they differ, naming the first differing pixel in reading
// order (x, y from the top left) with both values and the number of
// differing pixels; 2 when a file cannot be read as a PNG.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

bool read_picture(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "picture-compare: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "picture-compare: %s: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

std::string rgba_text(const std::uint8_t* pixel) {
    char text[48];
    std::snprintf(text, sizeof text, "RGBA(%d,%d,%d,%d)", pixel[0], pixel[1], pixel[2], pixel[3]);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvorin-picture-compare EXPECTED.png ACTUAL.png\n");
        return 2;
    }
    Picture expected, actual;
    if (!read_picture(argv[1], expected) || !read_picture(argv[2], actual)) return 2;
    if (expected.width != actual.width || expected.height != actual.height) {
        std::printf("%s: size differs: expected %ux%u, actual %ux%u\n", argv[2], expected.width, expected.height,
                    actual.width, actual.height);
        return 1;
    }
    std::size_t first = expected.rgba.size();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
        if (expected.rgba[i] == actual.rgba[i] && expected.rgba[i + 1] == actual.rgba[i + 1] &&
            expected.rgba[i + 2] == actual.rgba[i + 2] && expected.rgba[i + 3] == actual.rgba[i + 3])
            continue;
        if (differing == 0) first = i;
        ++differing;
    }
    if (differing == 0) return 0;
    const std::size_t pixel = first / 4;
    std::printf("%s: pixel (%zu, %zu) differs: expected %s, actual %s (%zu of %zu pixels differ)\n", argv[2],
                pixel % expected.width, pixel / expected.width, rgba_text(&expected.rgba[first]).c_str(),
                rgba_text(&actual.rgba[first]).c_str(), differing, expected.rgba.size() / 4);
    return 1;
}
