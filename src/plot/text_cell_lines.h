// A TextCellPicture as lines of UTF-8 text, for a file, a pipe or a
// terminal's scrollback: one line for each row of cells, each ended by a
// newline, with the blanks at its end left out. With colour, each run of
// characters of one colour starts with its 16-colour SGR code and a line
// that set a colour ends with a reset; without it the text holds no escape
// sequence at all. Also the SGR code and UTF-8 encoding the terminal's
// writer shares.
#pragma once

#include <string>

#include "plot/text_cell_picture.h"

namespace kelvorin::plot {

std::string text_cell_lines(const TextCellPicture& picture, bool colour);

// The SGR code that shows palette colour index (0..15) as a foreground.
int ansi_foreground(int index);

void append_utf8(std::string& out, char32_t c);

}  // namespace kelvorin::plot
