// Screen: the 80 x 25 grid of text cells (CP437 character, attribute) that is
// the one truth of what the console shows, with its cursor. Attributes hold
// the foreground colour in bits 0-3 and the background in bits 4-6.
//
// All positions are (row, column) from 0. Writes outside the grid are
// dropped, so no caller can write past it. A cursor outside the grid means
// "hidden". change_count() grows with every change so a terminal can tell
// when it must repaint. Bell is the console's bell, supplied by the terminal
// (or counted by tests).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvorin::console {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
    bool operator==(const Cell&) const = default;
};

class Bell {
public:
    virtual ~Bell() = default;
    virtual void beep() = 0;
};

class Screen {
public:
    Screen();

    const Cell& cell(int row, int column) const;
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    bool cursor_visible() const;
    unsigned long change_count() const { return changes_; }

    void set_cursor(int row, int column);
    void put_char(std::uint8_t character, std::uint8_t attribute, int row, int column);
    void put_text(std::string_view text, std::uint8_t attribute, int row, int column);
    // 0 lines clears the window to blanks of the attribute.
    void scroll_window_up(int top, int bottom, int left, int right, int lines, std::uint8_t attribute);
    void scroll_window_down(int top, int bottom, int left, int right, int lines, std::uint8_t attribute);
    void clear_screen(std::uint8_t attribute);

    // The 80 characters of one row (CP437 codes as bytes), for tests and logs.
    std::string_view row_text(int row) const;

private:
    void scroll_window(int top, int bottom, int left, int right, int lines, std::uint8_t attribute, int direction);

    std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_;
    std::array<std::array<char, kScreenColumns>, kScreenRows> text_;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    unsigned long changes_ = 0;
};

}  // namespace kelvorin::console
