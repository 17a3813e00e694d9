// Writing to the terminal: the whole of a text to a descriptor, and the
// control sequence that moves the cursor.
#pragma once

#include <string>
#include <string_view>

namespace kelvorin::terminal {

// Writes all of text to fd, again after an interrupted write; false when
// the descriptor takes no more (closed, error).
bool write_all(int fd, std::string_view text);

// The sequence that moves the cursor to row and column, both from 0.
std::string cursor_to(int row, int column);

}  // namespace kelvorin::terminal
