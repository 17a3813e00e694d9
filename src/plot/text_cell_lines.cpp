#include "plot/text_cell_lines.h"

namespace kelvorin::plot {

int ansi_foreground(int index) {
    // The palette runs black, blue, green, cyan, red, magenta, brown, grey;
    // ANSI runs black, red, green, yellow, blue, magenta, cyan, white.
    static constexpr int kAnsiHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    index &= 15;
    return (index >= 8 ? 90 : 30) + kAnsiHue[index & 7];
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string text_cell_lines(const TextCellPicture& picture, bool colour) {
    std::string out;
    out.reserve(static_cast<std::size_t>(picture.columns() + 1) * static_cast<std::size_t>(picture.rows()) * 3);
    for (int row = 0; row < picture.rows(); ++row) {
        int end = picture.columns();
        while (end > 0 && picture.cell(row, end - 1).character == U' ') --end;
        int shown = -1;
        for (int column = 0; column < end; ++column) {
            const TextCell cell = picture.cell(row, column);
            // A blank looks the same in any colour: the code waits for the next character.
            if (colour && cell.character != U' ' && cell.color >= 0 && cell.color != shown) {
                out += "\x1b[" + std::to_string(ansi_foreground(cell.color)) + 'm';
                shown = cell.color;
            }
            append_utf8(out, cell.character);
        }
        if (shown >= 0) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

}  // namespace kelvorin::plot
