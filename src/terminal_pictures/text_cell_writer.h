// Writes a TextCellPicture for the terminal: every row of it placed with a
// cursor move, its first cell at (top, left) counted from 0, colours as
// 16-colour SGR codes (bright colours as 90..97), characters as UTF-8.
// Empty cells are written as blanks in the default colours, so the text
// covers the whole rectangle and can be drawn over anything that was there.
#pragma once

#include <string>

#include "plot/text_cell_lines.h"
#include "plot/text_cell_picture.h"

namespace kelvorin::terminal_pictures {

std::string text_cells_to_ansi(const plot::TextCellPicture& picture, int top, int left);

using plot::ansi_foreground;

}  // namespace kelvorin::terminal_pictures
