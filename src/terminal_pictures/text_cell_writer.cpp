#include "terminal_pictures/text_cell_writer.h"

namespace kelvorin::terminal_pictures {
namespace {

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

}  // namespace

int ansi_foreground(int index) {
    // The palette runs black, blue, green, cyan, red, magenta, brown, grey;
    // ANSI runs black, red, green, yellow, blue, magenta, cyan, white.
    static constexpr int kAnsiHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    index &= 15;
    return (index >= 8 ? 90 : 30) + kAnsiHue[index & 7];
}

std::string text_cells_to_ansi(const plot::TextCellPicture& picture, int top, int left) {
    std::string out;
    out.reserve(static_cast<std::size_t>(picture.columns() * picture.rows()) * 4 + 64);
    out += "\x1b[0m";
    for (int row = 0; row < picture.rows(); ++row) {
        out += "\x1b[" + std::to_string(top + row + 1) + ';' + std::to_string(left + 1) + 'H';
        int shown = -1;
        for (int column = 0; column < picture.columns(); ++column) {
            const plot::TextCell cell = picture.cell(row, column);
            if (cell.color != shown && cell.character != U' ') {
                if (cell.color < 0) out += "\x1b[39m";
                else out += "\x1b[" + std::to_string(ansi_foreground(cell.color)) + 'm';
                shown = cell.color;
            }
            append_utf8(out, cell.character);
        }
    }
    out += "\x1b[0m";
    return out;
}

}  // namespace kelvorin::terminal_pictures
