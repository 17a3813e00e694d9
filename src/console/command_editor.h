// CommandEditor: the full-screen command editor in the console's editor
// window. It keeps up to 70 lines (the oldest is reused for a new one),
// turns key codes into editing actions and hands back either a completed
// line or a function-key event. Enter always runs the line under the cursor.
//
// Lines hold 77 characters; at most 76 can be typed, append_line stores 77.
// All drawing goes onto the Screen in color_edit. Keys come from a caller-
// supplied function (the keyboard, or a running example). A key that cannot
// be used at the cursor rings the bell and changes nothing.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "curve/plot_settings.h"
#include "console/screen.h"
#include "core/messages.h"

namespace kelvorin::console {

inline constexpr int kLineChars = 77;
inline constexpr int kMaxEditorLines = 70;

class CommandEditor {
public:
    using Line = std::array<char, kLineChars>;

    CommandEditor(Screen& screen, Bell& bell, Messages& messages);
    void bind_settings(const PlotSettings& settings) { settings_ = &settings; }

    void init_editor(int top, int bottom, int left, int right);

    // 0 with the line in `line`, an event code 260..272, or kKeyClosed when
    // next_key reports that no key will come again.
    int read_command_line(std::string& line, const std::function<int()>& next_key);
    // One key; returns -1 to go on reading, otherwise what read_command_line returns.
    int handle_key(int code, std::string& line);

    void append_line(std::string_view text);
    void clear_editor();
    void redraw_editor();
    void place_cursor();

    // State, for the console and for tests.
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    bool overtype() const { return overtype_; }
    int lines_allocated() const { return static_cast<int>(lines_.size()); }
    int current_index() const { return static_cast<int>(current_); }
    std::string line_text(int index) const;  // without trailing spaces
    std::string current_text() const { return line_text(static_cast<int>(current_)); }

private:
    int line_length(const Line& line) const;
    Line& current() { return lines_[current_]; }
    bool has_below() const { return current_ + 1 < lines_.size(); }
    std::uint8_t colour() const;
    void draw_range(int from, int to);  // columns of the current line
    void draw_line_at(const Line& line, int window_row);
    void new_line_below();
    void type_character(int code);
    void backspace();
    void move_up();
    void move_down();
    void delete_character();
    void delete_line_text();
    void delete_to_start();

    Screen& screen_;
    Bell& bell_;
    Messages& messages_;
    const PlotSettings* settings_ = nullptr;
    std::vector<Line> lines_;
    std::size_t current_ = 0;
    int top_ = 3, left_ = 1;
    int window_rows_ = 17;
    int line_chars_ = kLineChars;
    int cursor_row_ = 0;
    int cursor_col_ = 0;
    bool overtype_ = false;
};

}  // namespace kelvorin::console
