// Where a finished plot picture goes besides the screen: files named from
// the --png pattern. The writer itself (PNG through libpng) lives in the
// platform layer; the core only names the files and reports failures.
#pragma once

#include <cstdint>
#include <string>

#include "plot/graphics_screen.h"

namespace kelvorin::plot {

class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // indices: width x height palette indexes 0..15, rows top to bottom;
    // palette: the 16 colours. False when the file could not be written
    // completely.
    virtual bool write_picture(const std::string& path, int width, int height, const std::uint8_t* indices,
                               const Rgb* palette) = 0;
};

// The file name for plot number n: every "%d" in the pattern becomes n and
// "%%" becomes "%"; any other character, "%" included, stays as it is.
std::string picture_file_name(const std::string& pattern, int number);

}  // namespace kelvorin::plot
