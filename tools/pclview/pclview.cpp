// kelvorin-pclview: shows what a PCL raster stream written by Kelvorin would
// print, as a 1-bit PNG of the 8 x 10 inch area the picture is centred on.
//
//   kelvorin-pclview INPUT.pcl OUTPUT.png
//
// When OUTPUT contains "%d", every page is written, "%d" becoming the page
// number from 1; otherwise only the first page is written.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "render/png_file.h"
#include "printer/pcl_reader.h"

namespace {

// Upper limit of 64 MiB on the packed bitmap of one page.
constexpr long long kMaxPageBytes = 64LL << 20;

// Only the first "%d" is replaced: "page%d.png" with number 3 gives "page3.png"; a pattern without
// "%d" is returned unchanged.
std::string page_file_name(const std::string& pattern, int number) {
    const auto at = pattern.find("%d");
    if (at == std::string::npos) return pattern;
    return pattern.substr(0, at) + std::to_string(number) + pattern.substr(at + 2);
}

bool write_page(const kelvorin::PclPage& page, const std::string& path) {
    // The picture is at least 8 x 10 inches at the page's dpi, 2400 x 3000 dots at 300 dpi, and
    // grows when the offset rows reach past that.
    const long long wide = std::max(8LL * page.dpi, page.left_dots + 8LL * page.widest_row_bytes());
    const long long high =
        std::max(10LL * page.dpi, page.top_dots + static_cast<long long>(page.rows.size()));
    // A damaged stream can ask for absurd pages; refuse rather than exhaust memory.
    if ((wide + 7) / 8 * high > kMaxPageBytes) {
        std::cerr << "kelvorin-pclview: page too large\n";
        return false;
    }
    const int width = static_cast<int>(wide);
    const int height = static_cast<int>(high);
    // Rows are packed one bit a dot, most significant bit leftmost, padded to whole bytes.
    const int bytes_per_row = (width + 7) / 8;
    std::vector<std::uint8_t> bitmap(static_cast<std::size_t>(bytes_per_row) * static_cast<std::size_t>(height), 0);
    for (std::size_t r = 0; r < page.rows.size(); ++r) {
        const auto& row = page.rows[r];
        // Each row lands top_dots down; because left_dots need not be a multiple of 8, bits are
        // moved one at a time to their shifted column instead of copying bytes.
        std::uint8_t* out = bitmap.data() + (static_cast<std::size_t>(page.top_dots) + r) * bytes_per_row;
        for (std::size_t i = 0; i < row.size() * 8; ++i) {
            if ((row[i / 8] & (0x80 >> (i % 8))) == 0) continue;
            const std::size_t col = static_cast<std::size_t>(page.left_dots) + i;
            out[col / 8] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
        }
    }
    return kelvorin::render::write_png_bitmap(path, width, height, bitmap.data(), bytes_per_row);
}

}  // namespace

constexpr const char* kUsage =
    "Usage: kelvorin-pclview INPUT.pcl OUTPUT.png\n"
    "       kelvorin-pclview --help | --version\n"
    "\n"
    "Writes the page that a PCL raster stream printed by kelvorin would show\n"
    "as a black-and-white PNG of the 8 x 10 inch area. When OUTPUT contains\n"
    "%d, every page is written, %d becoming the page number from 1.\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "kelvorin-pclview " << KELVORIN_VERSION_TEXT << "\n";
        return 0;
    }
    // Usage errors exit with 2, read and write failures with 1.
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "kelvorin-pclview: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream buffer;
    // The whole input is read into memory before parsing.
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    const kelvorin::PclDocument doc = kelvorin::read_pcl(data);
    // A damaged stream is only reported; the pages read before the damage are still written.
    if (doc.damaged) std::cerr << "kelvorin-pclview: the stream is cut off or damaged; showing what was read\n";
    if (doc.pages.empty()) {
        std::cerr << "kelvorin-pclview: no raster page in " << argv[1] << "\n";
        return 1;
    }
    const std::string pattern = argv[2];
    const bool every_page = pattern.find("%d") != std::string::npos;
    // Without "%d" only the first page is written, with a notice when there are more.
    const std::size_t count = every_page ? doc.pages.size() : 1;
    if (!every_page && doc.pages.size() > 1) {
        std::cerr << "kelvorin-pclview: " << doc.pages.size()
                  << " pages; writing the first (put %d in the output name for all)\n";
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = page_file_name(pattern, static_cast<int>(i + 1));
        // Writing stops at the first failure; the pages already written stay on disk.
        if (!write_page(doc.pages[i], path)) {
            std::cerr << "kelvorin-pclview: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
