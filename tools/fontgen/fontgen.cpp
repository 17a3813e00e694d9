// kelvorin-fontgen: makes the bundled fonts from a TrueType face.
//
//   kelvorin-fontgen [--ttf FONT.ttf] [--out DIR]
//
// Writes DIR/KELVORIN.LJF, PCL soft fonts with cell heights of 4 to 40 dots
// (every text size that a 150 or 300 dpi page of any print width asks for),
// and DIR/KELVORIN.FON, BDF screen fonts of family "helv" with pixel sizes
// 10 to 28 in steps of 2.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "font_writers.h"
#include "glyph_raster.h"

namespace {

constexpr int kFirstPrinterHeight = 4;
constexpr int kLastPrinterHeight = 40;
constexpr int kFirstScreenSize = 10;
constexpr int kLastScreenSize = 28;
constexpr char kCopyright[] =
    "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of "
    "Bitstream, Inc. DejaVu changes are in public domain.";

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string dir = "fonts";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ttf" && i + 1 < argc) {
            ttf = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::cerr << "usage: kelvorin-fontgen [--ttf FONT.ttf] [--out DIR]\n";
            return 2;
        }
    }
    fontgen::GlyphRasterizer rasterizer(ttf);
    if (!rasterizer.ok()) {
        std::cerr << "kelvorin-fontgen: cannot open " << ttf << "\n";
        return 1;
    }

    // Printer fonts: the em is chosen so that ascender plus descender, the
    // text cell, is the font's height in dots.
    std::vector<fontgen::PrinterFont> printer;
    for (int h = kFirstPrinterHeight; h <= kLastPrinterHeight; ++h) {
        fontgen::PrinterFont font;
        font.cell_height = h;
        const int em_64 = static_cast<int>(std::lround(h * 64.0 / rasterizer.line_height_per_em()));
        if (!rasterizer.render(em_64, 32, 125, font.face)) {
            std::cerr << "kelvorin-fontgen: cannot render height " << h << "\n";
            return 1;
        }
        printer.push_back(std::move(font));
    }
    std::vector<fontgen::ScreenFont> screen;
    for (int px = kFirstScreenSize; px <= kLastScreenSize; px += 2) {
        fontgen::ScreenFont font;
        font.pixel_size = px;
        if (!rasterizer.render(px * 64, 32, 126, font.face)) {
            std::cerr << "kelvorin-fontgen: cannot render size " << px << "\n";
            return 1;
        }
        screen.push_back(std::move(font));
    }
    const std::string ljf = dir + "/KELVORIN.LJF";
    const std::string fon = dir + "/KELVORIN.FON";
    if (!write_file(ljf, fontgen::pcl_soft_fonts(printer)) ||
        !write_file(fon, fontgen::bdf_collection(screen, "helv", kCopyright))) {
        std::cerr << "kelvorin-fontgen: cannot write the fonts into " << dir << "\n";
        return 1;
    }
    std::cout << "wrote " << ljf << " (" << printer.size() << " fonts) and " << fon << " (" << screen.size()
              << " fonts)\n";
    return 0;
}
