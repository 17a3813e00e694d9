#include "console/console_messages.h"

#include "console/console_layout.h"

namespace kelvorin::console {

std::uint8_t ConsoleMessages::colour() const {
    return static_cast<std::uint8_t>((settings_ ? settings_->color_message : 2) & 0x7F);
}

void ConsoleMessages::write_text(int line, std::string_view text) {
    const int row = kMessageTop + line - 1;
    const int saved_row = screen_.cursor_row();
    const int saved_column = screen_.cursor_column();
    screen_.scroll_window_up(row, row, kMessageLeft, kMessageRight, 0, colour());
    // A message longer than the line is cut at column 78, never over the frame.
    const std::size_t width = kMessageRight - kMessageLeft + 1;
    screen_.put_text(text.substr(0, width), colour(), row, kMessageLeft);
    screen_.set_cursor(saved_row, saved_column);
}

void ConsoleMessages::write_line(int line, const Message& message) {
    // Line 1 and clearing empty all three lines first.
    if (line <= 1) screen_.scroll_window_up(kMessageTop, kMessageBottom, kMessageLeft, kMessageRight, 0, colour());
    if (line != kClearLines) write_text(line, message.text());
}

}  // namespace kelvorin::console
