/*
 * Holds the editor's lines as fixed 77-character arrays padded with spaces, so a line's length is
 * found by trimming trailing blanks and is never stored. read_command_line pulls codes from the
 * supplied function and hands each one to handle_key until that yields a line or an event.
 * current_ indexes lines_, while cursor_row_ is that line's row in the window. move_up and
 * move_down keep the two in step, scrolling the window one row and drawing only the newly exposed
 * line. init_editor sets the window geometry and empties both the lines and the window.
 */
#include "console/command_editor.h"

#include <algorithm>

#include "core/outside_world.h"

namespace kelvorin::console {
namespace {

constexpr int kMaxTyped = kLineChars - 1;  // 76 typed characters, columns 0-75

// All spaces means length 0: line_length treats trailing spaces as unused.
CommandEditor::Line blank_line() {
    CommandEditor::Line line;
    line.fill(' ');
    return line;
}

}  // namespace

CommandEditor::CommandEditor(Screen& screen, Bell& bell, Messages& messages)
    : screen_(screen), bell_(bell), messages_(messages) {
    // All 70 lines are reserved here: making a line never allocates later, so it cannot fail mid-session.
    lines_.reserve(kMaxEditorLines);
    lines_.push_back(blank_line());
}

std::uint8_t CommandEditor::colour() const {
    // Until bind_settings is called, the colour is 7; the top bit of any colour is dropped.
    return static_cast<std::uint8_t>((settings_ ? settings_->color_edit : 7) & 0x7F);
}

int CommandEditor::line_length(const Line& line) const {
    int length = kLineChars;
    while (length > 0 && line[length - 1] == ' ') --length;
    return length;
}

std::string CommandEditor::line_text(int index) const {
    const Line& line = lines_.at(static_cast<std::size_t>(index));
    return std::string(line.data(), static_cast<std::size_t>(line_length(line)));
}

void CommandEditor::init_editor(int top, int bottom, int left, int right) {
    top_ = top;
    left_ = left;
    window_rows_ = bottom - top + 1;
    // The scroll calls use left_ + line_chars_ as the right column, so init_editor(3, 19, 1, 78)
    // gives 17 rows and a right edge of 1 + 77 = 78.
    line_chars_ = right - left;
    clear_editor();
}

void CommandEditor::place_cursor() { screen_.set_cursor(top_ + cursor_row_, left_ + cursor_col_); }

void CommandEditor::draw_range(int from, int to) {
    const Line& line = current();
    // A start below 0 is raised to 0, and an end of -1, as from an empty line, draws nothing.
    for (int c = std::max(from, 0); c <= to && c < kLineChars; ++c) {
        screen_.put_char(static_cast<std::uint8_t>(line[c]), colour(), top_ + cursor_row_, left_ + c);
    }
}

void CommandEditor::draw_line_at(const Line& line, int window_row) {
    const int length = line_length(line);
    for (int c = 0; c < length; ++c) {
        screen_.put_char(static_cast<std::uint8_t>(line[c]), colour(), top_ + window_row, left_ + c);
    }
}

void CommandEditor::new_line_below() {
    // Only called with the last line current: the new line goes at the bottom.
    if (lines_.size() >= static_cast<std::size_t>(kMaxEditorLines)) {
        // The oldest line's record is reused: the first line typed is dropped.
        lines_.erase(lines_.begin());
        // After the shift, current_ still names the same line: index 69 becomes 68, and the new
        // line lands at 69.
        --current_;
    }
    lines_.push_back(blank_line());
}

int CommandEditor::read_command_line(std::string& line, const std::function<int()>& next_key) {
    for (;;) {
        place_cursor();
        const int code = next_key();
        // kKeyClosed is passed back before handle_key sees it, so it never rings the bell.
        if (code == kKeyClosed) return kKeyClosed;
        const int result = handle_key(code, line);
        if (result >= 0) {
            place_cursor();
            return result;
        }
    }
}

int CommandEditor::handle_key(int code, std::string& line) {
    // Codes 32..254 are text; every code from kKeyEscape through kKeyF12 goes back to the caller
    // as an event.
    if (code >= 32 && code <= 254) {
        type_character(code);
        return -1;
    }
    if (code >= kKeyEscape && code <= kKeyF12) return code;
    switch (code) {
        case kKeyEnter: {
            const int n = line_length(current());
            if (n > 0) line.assign(current().data(), static_cast<std::size_t>(n));
            // An empty line with lines below still moves the cursor down but returns -1, so
            // reading goes on; on an empty last line nothing moves.
            if (n > 0 || has_below()) {
                move_down();
                cursor_col_ = 0;
            }
            return n > 0 ? 0 : -1;
        }
        case kKeyBackspace: backspace(); break;
        case kKeyTab: {
            // The next multiple of 4: from column 5 the stop is 8, while from 76 it would be 80,
            // past the line, so the bell rings instead.
            const int column = (cursor_col_ / 4 + 1) * 4;
            if (column >= kLineChars) bell_.beep(); else cursor_col_ = column;
            break;
        }
        case kKeyLeft: if (cursor_col_ > 0) --cursor_col_; break;
        // The cursor can reach column 76, one past the last typeable column.
        case kKeyRight: if (cursor_col_ < kMaxTyped) ++cursor_col_; break;
        case kKeyUp: move_up(); break;
        case kKeyDown: move_down(); break;
        case kKeyPageUp:
            // In a 17-row window, PageUp moves up to 16 lines, stopping at the first line.
            for (int i = 0; i < window_rows_ - 1 && current_ > 0; ++i) move_up();
            cursor_col_ = 0;
            break;
        case kKeyPageDown:
            for (int i = 0; i < window_rows_ - 1 && has_below(); ++i) move_down();
            cursor_col_ = 0;
            break;
        case kKeyHome: cursor_col_ = 0; break;
        case kKeyEnd: cursor_col_ = line_length(current()); break;
        case kKeyDelete: delete_character(); break;
        case kKeyInsert:
            overtype_ = !overtype_;
            messages_.show_message(overtype_ ? msg::kOvertypeMode : msg::kInsertMode);
            break;
        case kKeyCtrlD: delete_line_text(); break;
        case kKeyCtrlU: delete_to_start(); break;
        default: bell_.beep(); break;
    }
    return -1;
}

void CommandEditor::type_character(int code) {
    if (cursor_col_ >= kMaxTyped) {
        bell_.beep();
        return;
    }
    Line& line = current();
    if (overtype_) {
        line[cursor_col_] = static_cast<char>(code);
        draw_range(cursor_col_, cursor_col_);
    } else {
        // The cursor may sit past the text, so the shift starts from whichever is further. An end
        // of 76 or more would push a character into column 76 or beyond, so the bell rings.
        const int end = std::max(line_length(line), cursor_col_);
        if (end >= kMaxTyped) {
            bell_.beep();
            return;
        }
        for (int c = end; c > cursor_col_; --c) line[c] = line[c - 1];
        line[cursor_col_] = static_cast<char>(code);
        draw_range(cursor_col_, end);
    }
    ++cursor_col_;
}

void CommandEditor::backspace() {
    if (cursor_col_ == 0) {
        bell_.beep();
        return;
    }
    Line& line = current();
    // As when inserting, a cursor past the text counts as the end, so the character removed may be
    // a padding space.
    const int end = std::max(line_length(line), cursor_col_);
    for (int c = cursor_col_; c < end; ++c) line[c - 1] = line[c];
    line[end - 1] = ' ';
    draw_range(cursor_col_ - 1, end - 1);
    --cursor_col_;
}

void CommandEditor::move_up() {
    if (current_ == 0) return;
    --current_;
    // The window scrolls only when the cursor is already on its top row.
    if (--cursor_row_ < 0) {
        screen_.scroll_window_down(top_, top_ + window_rows_ - 1, left_, left_ + line_chars_, 1, colour());
        cursor_row_ = 0;
        draw_line_at(current(), cursor_row_);
    }
}

void CommandEditor::move_down() {
    if (!has_below()) {
        // An empty last line makes no new line, so pressing Down repeatedly cannot pile up blank
        // lines.
        if (line_length(current()) == 0) return;
        new_line_below();
    }
    ++current_;
    if (++cursor_row_ >= window_rows_) {
        screen_.scroll_window_up(top_, top_ + window_rows_ - 1, left_, left_ + line_chars_, 1, colour());
        cursor_row_ = window_rows_ - 1;
        draw_line_at(current(), cursor_row_);
    }
}

void CommandEditor::delete_character() {
    Line& line = current();
    const int length = line_length(line);
    // At or past the end of the text there is nothing to pull left.
    if (cursor_col_ >= length) return;
    for (int c = cursor_col_; c < length - 1; ++c) line[c] = line[c + 1];
    line[length - 1] = ' ';
    draw_range(cursor_col_, length - 1);
}

void CommandEditor::delete_line_text() {
    Line& line = current();
    const int length = line_length(line);
    for (int c = 0; c < length; ++c) line[c] = ' ';
    draw_range(0, length - 1);
    cursor_col_ = 0;
}

void CommandEditor::delete_to_start() {
    if (cursor_col_ == 0) return;
    Line& line = current();
    const int end = std::max(line_length(line), cursor_col_);
    // For "abcdef" with the cursor at 2, end is 6 and kept is 4: "cdef" moves to the front and
    // columns 4-5 are blanked.
    const int kept = end - cursor_col_;
    for (int c = 0; c < kept; ++c) line[c] = line[cursor_col_ + c];
    for (int c = kept; c < end; ++c) line[c] = ' ';
    draw_range(0, end - 1);
    cursor_col_ = 0;
}

void CommandEditor::append_line(std::string_view text) {
    while (has_below()) move_down();
    bool made_new = false;
    if (line_length(current()) != 0) {
        new_line_below();
        made_new = true;
    }
    Line& target = made_new ? lines_.back() : current();
    target.fill(' ');
    // Up to 77 characters are stored here, one more than typing allows.
    const std::size_t stored = std::min<std::size_t>(text.size(), kLineChars);
    std::copy_n(text.begin(), stored, target.begin());
    if (made_new) {
        if (cursor_row_ + 1 < window_rows_) draw_line_at(target, cursor_row_ + 1);
        move_down();
    } else {
        draw_line_at(target, cursor_row_);
    }
    cursor_col_ = 0;
    // When the text is not empty, this makes an empty line below it and leaves the cursor there;
    // empty text leaves the cursor on the same line.
    move_down();
    cursor_col_ = 0;
}

void CommandEditor::clear_editor() {
    // A scroll by 0 lines clears the whole window, as redraw_editor and the console frame also do.
    screen_.scroll_window_up(top_, top_ + window_rows_ - 1, left_, left_ + line_chars_, 0, colour());
    lines_.clear();
    lines_.push_back(blank_line());
    current_ = 0;
    cursor_row_ = 0;
    cursor_col_ = 0;
}

void CommandEditor::redraw_editor() {
    screen_.scroll_window_up(top_, top_ + window_rows_ - 1, left_, left_ + line_chars_, 0, colour());
    const std::size_t first = current_ >= static_cast<std::size_t>(cursor_row_) ? current_ - cursor_row_ : 0;
    for (int row = 0; row < window_rows_ && first + row < lines_.size(); ++row) {
        const Line& line = lines_[first + row];
        for (int c = 0; c < kLineChars; ++c) {
            // Only non-space characters are drawn, which relies on the window having just been
            // cleared.
            if (line[c] != ' ') {
                screen_.put_char(static_cast<std::uint8_t>(line[c]), colour(), top_ + row, left_ + c);
            }
        }
    }
}

}  // namespace kelvorin::console
