// KittyEncoder: a picture as a kitty graphics protocol image: the RGB
// pixels as a zlib stream (render/picture_deflate.h), in base64 chunks of
// 4096 bytes, shown at the cursor over columns x rows cells. The terminal is asked not
// to answer (q=2), so no reply comes back among the keys. The encoder keeps
// its buffers from one picture to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/picture_deflate.h"

namespace kelvorin {
class WorkerPool;
}

namespace kelvorin::terminal_pictures {

class KittyEncoder {
public:
    // rgb: width x height pixels, 3 bytes each, rows top to bottom. Empty
    // text when the picture is empty. With workers, bands of rows are
    // deflated side by side (each by a deflater of its own, kept) and
    // joined into the one zlib stream the terminal reads.
    std::string encode(const std::uint8_t* rgb, int width, int height, int columns, int rows,
                       WorkerPool* workers = nullptr);

private:
    render::PictureDeflater deflater_;
    std::vector<std::unique_ptr<render::PictureDeflater>> band_deflaters_;
    std::vector<render::PictureDeflater::Band> bands_;
    std::vector<std::uint8_t> joined_;
};

}  // namespace kelvorin::terminal_pictures
