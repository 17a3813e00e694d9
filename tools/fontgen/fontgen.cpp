// kelvorin-fontgen: makes the bundled fonts from a TrueType face.
//
//   kelvorin-fontgen [--ttf FONT.ttf] [--out DIR]
//
// Writes DIR/KELVORIN.LJF, PCL soft fonts with cell heights of 4 to 40 dots
// (every text size that a 150 or 300 dpi page of any print width asks for),
// and DIR/KELVORIN.FON, BDF screen fonts of family "helv" with pixel sizes
// 10 to 28 in steps of 2.
//
// The plot layout counts 12 pixels a title character (the title font is
// asked for 22 pixels high and 12 wide) and 8 a label character (12 high, 8
// wide). Each screen font is therefore stretched sideways until running text
// averages 6/11 of its pixel size: 12 pixels on the 22-pixel font, so titles
// are centred; the 12-pixel font's digits, which are wider than its average
// letter, come to about 8 pixels, so tick labels fit where the layout puts
// them. AVERAGE_WIDTH states that text average, so a font is chosen by the
// width its text really has.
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
constexpr double kTextWidthPerPixelSize = 6.0 / 11.0;
// Running text for the average: letters as in titles, with their spaces.
constexpr char kRunningText[] = "The quick brown fox jumps over the lazy dog";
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
        // Whole-pixel advances make the average move in steps: a few rounds of
        // rescaling find the stretch whose average comes closest to the target.
        const double target = px * kTextWidthPerPixelSize;
        double best_error = -1;
        int width_64 = px * 64;
        for (int round = 0; round < 8; ++round) {
            fontgen::SizedFace face;
            if (!rasterizer.render(px * 64, 32, 126, face, width_64)) {
                std::cerr << "kelvorin-fontgen: cannot render size " << px << "\n";
                return 1;
            }
            const double average = fontgen::mean_advance(face, kRunningText);
            const double error = std::fabs(average - target);
            if (best_error < 0 || error < best_error) {
                best_error = error;
                font.face = std::move(face);
                font.average_tenths = static_cast<int>(std::lround(average * 10.0));
            }
            if (average <= 0 || error < 0.01) break;
            width_64 = static_cast<int>(std::lround(width_64 * target / average));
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
