// The --png picture writer: plot pictures written as PNG files with libpng.
#pragma once

#include "plot/picture_output.h"

namespace kelvorin::platform {

class PngPictureWriter : public plot::PictureWriter {
public:
    bool write_picture(const std::string& path, int width, int height, const std::uint8_t* rgb) override;
};

}  // namespace kelvorin::platform
