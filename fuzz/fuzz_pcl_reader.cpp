// Fuzzes the PCL reader: the input is a printer stream. Every page decoded
// is read back dot by dot at its corners and edges.
#include <cstdint>
#include <string_view>

#include "printer/pcl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kelvorin::PclDocument document =
        kelvorin::read_pcl(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const kelvorin::PclPage& page : document.pages) {
        const int width = page.widest_row_bytes() * 8;
        const int height = static_cast<int>(page.rows.size());
        const int cols[] = {-1, 0, width / 2, width - 1, width, 1 << 30};
        const int rows[] = {-1, 0, height / 2, height - 1, height, 1 << 30};
        for (const int row : rows) {
            for (const int col : cols) (void)page.dot(col, row);
        }
    }
    return 0;
}
