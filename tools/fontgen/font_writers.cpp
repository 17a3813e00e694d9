// The PCL soft-font and BDF writers.
#include "font_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace fontgen {
namespace {

constexpr char kEsc = 0x1B;

// Writes the low 16 bits, high byte first. A negative value wraps: -1 becomes 0xFF 0xFF.
void put16(std::string& out, int value) {
    const auto v = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
}

// Writes Escape, the letters, the value in decimal and the terminator. For example ("*c", 3, 'D')
// gives "\x1b*c3D".
void command(std::string& out, const char* letters, long value, char terminator) {
    out.push_back(kEsc);
    out += letters;
    out += std::to_string(value);
    out.push_back(terminator);
}

// Converts 1/64 units to quarter units, rounded to nearest: an advance of 640 gives (640 + 8) / 16
// = 40.
int quarter_dots(int advance_64) { return (advance_64 + 8) / 16; }

// Linear search that returns the first glyph with that code, or nullptr. Callers write 0 for
// fields whose glyph is missing.
const MonoGlyph* find(const SizedFace& face, int code) {
    for (const auto& g : face.glyphs) {
        if (g.code == code) return &g;
    }
    return nullptr;
}

// Writes the 64-byte descriptor; each trailing comment gives a field's byte offset. The name is
// padded or cut to 16 bytes, so the size always matches the 64 written at offset 0:
// "KelvorinSans16" gets two spaces added.
std::string font_descriptor(const PrinterFont& font, int id) {
    const SizedFace& face = font.face;
    const MonoGlyph* space = find(face, ' ');
    const MonoGlyph* x = find(face, 'x');
    const MonoGlyph* h = find(face, 'H');
    int cell_width = 0;
    // Takes the widest bitmap or whole-pixel advance, rounded up. An advance of 600 in 1/64 units
    // gives (600 + 63) / 64 = 10.
    for (const auto& g : face.glyphs) cell_width = std::max({cell_width, g.width, (g.advance_64 + 63) / 64});
    std::string d;
    put16(d, 64);                                      // 0 descriptor size
    d.push_back(0);                                    // 2 format: PCL bitmap
    d.push_back(0);                                    // 3 font type: 7-bit
    put16(d, 0);                                       // 4 style MSB, reserved
    put16(d, face.ascent);                             // 6 baseline position
    put16(d, cell_width);                              // 8 cell width
    put16(d, font.cell_height);                        // 10 cell height
    d.push_back(0);                                    // 12 orientation: portrait
    d.push_back(1);                                    // 13 spacing: proportional
    put16(d, 21);                                      // 14 symbol set 0U (ASCII)
    put16(d, space ? quarter_dots(space->advance_64) : 0);  // 16 pitch, quarter dots
    put16(d, font.cell_height * 4);                    // 18 height, quarter dots
    put16(d, x ? x->top * 4 : 0);                      // 20 x-height, quarter dots
    d.push_back(0);                                    // 22 width type
    d.push_back(0);                                    // 23 style LSB: upright
    d.push_back(0);                                    // 24 stroke weight: medium
    d.push_back(4);                                    // 25 typeface LSB
    d.push_back(0);                                    // 26 typeface MSB
    d.push_back(0);                                    // 27 serif style: sans
    d.push_back(0);                                    // 28 quality
    d.push_back(0);                                    // 29 placement
    // Half the descent, but at least 1, stored as one signed byte below the baseline.
    d.push_back(static_cast<char>(-std::max(1, face.descent / 2)));  // 30 underline distance
    d.push_back(static_cast<char>(std::max(1, font.cell_height / 20)));  // 31 underline height
    put16(d, font.cell_height * 4);                    // 32 text height, quarter dots
    put16(d, space ? quarter_dots(space->advance_64) : 0);  // 34 text width
    // Codes 33..125 match the glyphs that pcl_soft_fonts writes; the two must change together.
    put16(d, 33);                                      // 36 first code
    put16(d, 125);                                     // 38 last code
    d.push_back(0);                                    // 40 pitch extended
    d.push_back(0);                                    // 41 height extended
    put16(d, h ? h->top * 4 : 0);                      // 42 cap height
    put16(d, 0);                                       // 44 font number
    put16(d, id);                                      // 46
    std::string name = "KelvorinSans" + std::to_string(font.cell_height);
    name.resize(16, ' ');
    d += name;                                         // 48 font name
    return d;
}

// Two uppercase hex digits for each byte, and one newline for each row.
void hex_row(std::string& out, const std::uint8_t* bytes, int count) {
    static const char* digits = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    out.push_back('\n');
}

}  // namespace

// Fonts get ids 1, 2, ... in order. Each font gets an id command, then ")s<size>W" and its
// descriptor. Then each glyph from 33 to 125 gets its code command and "(s<16+data>W", a 16-byte
// header (six single bytes and five 16-bit fields) and its rows. For example, width 10 and height
// 12 give 2 bytes a row and "(s40W".
std::string pcl_soft_fonts(const std::vector<PrinterFont>& fonts) {
    std::string out;
    int id = 1;
    for (const auto& font : fonts) {
        command(out, "*c", id, 'D');
        const std::string descriptor = font_descriptor(font, id);
        command(out, ")s", static_cast<long>(descriptor.size()), 'W');
        out += descriptor;
        for (const auto& g : font.face.glyphs) {
            if (g.code < 33 || g.code > 125) continue;
            // Rows are padded to whole bytes; the declared length assumes g.rows holds exactly
            // row_bytes times height bytes.
            const int row_bytes = (g.width + 7) / 8;
            const long data = static_cast<long>(row_bytes) * g.height;
            command(out, "*c", g.code, 'E');
            command(out, "(s", 16 + data, 'W');
            out.push_back(4);   // format
            out.push_back(0);   // continuation
            out.push_back(14);  // descriptor size
            out.push_back(1);   // class: bitmap
            out.push_back(0);   // orientation
            out.push_back(0);   // reserved
            put16(out, g.left);
            put16(out, g.top);
            put16(out, g.width);
            put16(out, g.height);
            put16(out, quarter_dots(g.advance_64));
            out.append(reinterpret_cast<const char*>(g.rows.data()), g.rows.size());
        }
        ++id;
    }
    return out;
}

// Averages whole-pixel advances over the characters of text that the face has, skipping missing
// ones; returns 0.0 when none are found. Each char goes through unsigned char, so bytes above 127
// look up codes 128..255.
double mean_advance(const SizedFace& face, const char* text) {
    long sum = 0;
    int count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (const MonoGlyph* g = find(face, static_cast<unsigned char>(*p))) {
            sum += (g->advance_64 + 32) / 64;
            ++count;
        }
    }
    return count == 0 ? 0.0 : static_cast<double>(sum) / count;
}

// Writes one BDF font per ScreenFont, one after another. The bounding box is the union of the ink
// boxes of glyphs with nonzero width, where each box's bottom edge is top minus height. The box
// stays all zero if no glyph has ink.
std::string bdf_collection(const std::vector<ScreenFont>& fonts, const std::string& family,
                           const std::string& copyright) {
    std::string out;
    for (const auto& font : fonts) {
        const SizedFace& face = font.face;
        const int px = font.pixel_size;
        long advance_sum = 0;
        int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
        bool any = false;
        for (const auto& g : face.glyphs) {
            advance_sum += (g.advance_64 + 32) / 64;
            if (g.width == 0) continue;
            const int x0 = g.left, y0 = g.top - g.height, x1 = g.left + g.width, y1 = g.top;
            // The first glyph with ink seeds the box, so the box need not include the origin.
            if (!any) {
                min_x = x0; min_y = y0; max_x = x1; max_y = y1;
                any = true;
            }
            min_x = std::min(min_x, x0); min_y = std::min(min_y, y0);
            max_x = std::max(max_x, x1); max_y = std::max(max_y, y1);
        }
        // AVERAGE_WIDTH is in tenths of a pixel, as X fonts count it; the
        // caller's text average when given, else the mean over all glyphs.
        const long average = font.average_tenths > 0 ? font.average_tenths
            : face.glyphs.empty()
            ? 0 : std::lround(10.0 * static_cast<double>(advance_sum) / static_cast<double>(face.glyphs.size()));
        // The point size is written as px * 10 at 72 dpi, so one point equals one pixel.
        const std::string xlfd = "-Kelvorin-" + family + "-Medium-R-Normal--" + std::to_string(px) + "-" +
                                 std::to_string(px * 10) + "-72-72-P-" + std::to_string(average) +
                                 "-ISO10646-1";
        out += "STARTFONT 2.1\n";
        out += "FONT " + xlfd + "\n";
        out += "SIZE " + std::to_string(px) + " 72 72\n";
        out += "FONTBOUNDINGBOX " + std::to_string(max_x - min_x) + " " + std::to_string(max_y - min_y) + " " +
               std::to_string(min_x) + " " + std::to_string(min_y) + "\n";
        // The 18 must equal the number of property lines written before ENDPROPERTIES; adding one
        // needs this raised.
        out += "STARTPROPERTIES 18\n";
        out += "FOUNDRY \"Kelvorin\"\n";
        out += "FAMILY_NAME \"" + family + "\"\n";
        out += "WEIGHT_NAME \"Medium\"\n";
        out += "SLANT \"R\"\n";
        out += "SETWIDTH_NAME \"Normal\"\n";
        out += "ADD_STYLE_NAME \"\"\n";
        out += "PIXEL_SIZE " + std::to_string(px) + "\n";
        out += "POINT_SIZE " + std::to_string(px * 10) + "\n";
        out += "RESOLUTION_X 72\n";
        out += "RESOLUTION_Y 72\n";
        out += "SPACING \"P\"\n";
        out += "AVERAGE_WIDTH " + std::to_string(average) + "\n";
        out += "CHARSET_REGISTRY \"ISO10646\"\n";
        out += "CHARSET_ENCODING \"1\"\n";
        out += "FONT_ASCENT " + std::to_string(face.ascent) + "\n";
        out += "FONT_DESCENT " + std::to_string(face.descent) + "\n";
        out += "DEFAULT_CHAR 32\n";
        out += "COPYRIGHT \"" + copyright + "\"\n";
        out += "ENDPROPERTIES\n";
        // Counts every glyph, including those of zero width, which get an empty BITMAP.
        out += "CHARS " + std::to_string(face.glyphs.size()) + "\n";
        for (const auto& g : face.glyphs) {
            char name[16];
            // "uni" plus at least four hex digits, for example 65 gives "uni0041"; 16 bytes also
            // holds longer codes.
            std::snprintf(name, sizeof name, "uni%04X", static_cast<unsigned>(g.code));
            const int dwidth = (g.advance_64 + 32) / 64;
            out += std::string("STARTCHAR ") + name + "\n";
            out += "ENCODING " + std::to_string(g.code) + "\n";
            // Scalable width in thousandths of the pixel size: dwidth 8 at px 16 gives 500.
            out += "SWIDTH " + std::to_string(std::lround(dwidth * 1000.0 / px)) + " 0\n";
            out += "DWIDTH " + std::to_string(dwidth) + " 0\n";
            // Glyphs with no ink get a zero offset whatever their left and top.
            out += "BBX " + std::to_string(g.width) + " " + std::to_string(g.height) + " " +
                   std::to_string(g.width ? g.left : 0) + " " + std::to_string(g.width ? g.top - g.height : 0) + "\n";
            out += "BITMAP\n";
            const int row_bytes = (g.width + 7) / 8;
            // Each bitmap row is row_bytes bytes. A width of 10 gives 2 bytes, so a full row
            // prints as "FFC0".
            for (int r = 0; r < g.height; ++r) hex_row(out, g.rows.data() + static_cast<std::size_t>(r) * row_bytes, row_bytes);
            out += "ENDCHAR\n";
        }
        out += "ENDFONT\n";
    }
    return out;
}

}  // namespace fontgen
