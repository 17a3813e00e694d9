// The --png picture writer: a plot picture written with libpng as a 4-bit
// palette PNG (the 16 screen colours), unfiltered and quickly compressed,
// which keeps a whole batch plot within a few milliseconds. A file that
// cannot be written completely is removed.
#pragma once

#include "plot/picture_output.h"

namespace kelvorin::platform {

class PngPictureWriter : public plot::PictureWriter {
public:
    bool write_picture(const std::string& path, int width, int height, const std::uint8_t* indices,
                       const plot::Rgb* palette) override;
};

}  // namespace kelvorin::platform
