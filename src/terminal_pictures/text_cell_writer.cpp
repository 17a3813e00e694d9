/*
 * Writes a grid of text cells at a cell offset. Each row begins with a cursor move, colours change
 * only where a visible cell needs a different one, and attributes are reset at both ends.
 */
#include "terminal_pictures/text_cell_writer.h"

#include "plot/text_cell_lines.h"

namespace kelvorin::terminal_pictures {

using plot::append_utf8;

std::string text_cells_to_ansi(const plot::TextCellPicture& picture, int top, int left) {
    std::string out;
    out.reserve(static_cast<std::size_t>(picture.columns() * picture.rows()) * 4 + 64);
    out += "\x1b[0m";
    for (int row = 0; row < picture.rows(); ++row) {
        // Cursor positions are 1-based, so top 0 and row 0 go to terminal row 1.
        out += "\x1b[" + std::to_string(top + row + 1) + ';' + std::to_string(left + 1) + 'H';
        int shown = -1;
        for (int column = 0; column < picture.columns(); ++column) {
            const plot::TextCell cell = picture.cell(row, column);
            // Spaces show no foreground, so they never trigger a colour change.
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
