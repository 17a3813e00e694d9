#include "console/screen.h"

#include <algorithm>

namespace kelvorin::console {
namespace {

bool inside(int row, int column) {
    return row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
}

}  // namespace

Screen::Screen() {
    for (auto& row : text_) row.fill(' ');
}

const Cell& Screen::cell(int row, int column) const {
    return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

bool Screen::cursor_visible() const { return inside(cursor_row_, cursor_column_); }

void Screen::set_cursor(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    cursor_row_ = row;
    cursor_column_ = column;
    ++changes_;
}

void Screen::put_char(std::uint8_t character, std::uint8_t attribute, int row, int column) {
    set_cursor(row, column);
    // Cells off the grid are not written: long texts are cut at the edge.
    if (!inside(row, column)) return;
    cells_[row][column] = Cell{character, attribute};
    text_[row][column] = static_cast<char>(character);
    ++changes_;
}

void Screen::put_text(std::string_view text, std::uint8_t attribute, int row, int column) {
    for (char c : text) put_char(static_cast<std::uint8_t>(c), attribute, row, column++);
}

void Screen::scroll_window_up(int top, int bottom, int left, int right, int lines, std::uint8_t attribute) {
    scroll_window(top, bottom, left, right, lines, attribute, +1);
}

void Screen::scroll_window_down(int top, int bottom, int left, int right, int lines, std::uint8_t attribute) {
    scroll_window(top, bottom, left, right, lines, attribute, -1);
}

// Moves the window's rows by `lines` (up for direction +1, down for -1) and
// fills the rows left behind with blanks; 0 lines, or more than the window
// holds, clears the whole window. The window is cut to the screen first.
void Screen::scroll_window(int top, int bottom, int left, int right, int lines, std::uint8_t attribute,
                           int direction) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, kScreenRows - 1);
    right = std::min(right, kScreenColumns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    for (int i = 0; i < height; ++i) {
        const int row = direction > 0 ? top + i : bottom - i;
        const int from = row + direction * lines;
        for (int column = left; column <= right; ++column) {
            Cell c = from >= top && from <= bottom ? cells_[from][column] : Cell{' ', attribute};
            cells_[row][column] = c;
            text_[row][column] = static_cast<char>(c.character);
        }
    }
    ++changes_;
}

void Screen::clear_screen(std::uint8_t attribute) {
    scroll_window_up(0, kScreenRows - 1, 0, kScreenColumns - 1, 0, attribute);
}

std::string_view Screen::row_text(int row) const {
    const auto& r = text_.at(static_cast<std::size_t>(row));
    return std::string_view(r.data(), r.size());
}

}  // namespace kelvorin::console
