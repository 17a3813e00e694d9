/*
 * Collects command text while standard output is the terminal and shows it in a scrollable
 * full-screen curses view. Redirected text is written and flushed directly. write appends to
 * pending_, and show_pending splits that text into lines. It then draws a page with a
 * reverse-video help row and moves the first shown line for each scrolling key until another key
 * leaves.
 */
#include "terminal/text_view.h"

#include <curses.h>

#include <algorithm>

namespace kelvorin::terminal {

std::vector<std::string> split_view_lines(std::string_view text) {
    // Starts with one empty line, so empty text gives one empty line and each newline opens the
    // next.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c == '\t') {
            // Pads to the next multiple of 8: after "abc" a tab adds 5 spaces, and at a tab stop
            // it adds a full 8.
            do lines.back() += ' '; while (lines.back().size() % 8 != 0);
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    // A trailing newline leaves an empty last line that is dropped: "a\n" gives ["a"], and "\n"
    // gives [""].
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

void ConsoleTextOutput::write(std::string_view text) {
    if (!to_terminal_) {
        std::fwrite(text.data(), 1, text.size(), out_);
        return;
    }
    pending_.append(text);
}

bool ConsoleTextOutput::flush() {
    if (to_terminal_) return true;
    // Fails if the flush failed or any earlier write set the error flag; clearerr lets the next
    // flush report afresh.
    const bool delivered = std::fflush(out_) == 0 && std::ferror(out_) == 0;
    std::clearerr(out_);
    return delivered;
}

void ConsoleTextOutput::show_pending() {
    if (pending_.empty()) return;
    const std::vector<std::string> lines = split_view_lines(pending_);
    // Cleared before the open check, so with the terminal closed the text is dropped.
    pending_.clear();
    if (!terminal_.is_open()) return;
    int first = 0;
    int rows = 1;
    int last_first = 0;
    const auto draw = [&] {
        // Recomputed on every draw, so a changed LINES changes the page: 25 LINES leave 24 text
        // rows, and 100 lines then give last_first 76.
        rows = std::max(1, LINES - 1);
        last_first = std::max(0, static_cast<int>(lines.size()) - rows);
        first = std::clamp(first, 0, last_first);
        wattrset(stdscr, A_NORMAL);
        werase(stdscr);
        for (int r = 0; r < rows && first + r < static_cast<int>(lines.size()); ++r) {
            mvwaddnstr(stdscr, r, 0, lines[static_cast<std::size_t>(first + r)].c_str(), COLS);
        }
        wattrset(stdscr, A_REVERSE);
        mvwaddnstr(stdscr, LINES - 1, 0,
                   " Lines scroll with Up, Down, PgUp, PgDn, Home, End; any other key returns ", COLS);
        wattrset(stdscr, A_NORMAL);
        curs_set(0);
        wrefresh(stdscr);
    };
    terminal_.set_overlay(true, draw);
    for (;;) {
        draw();
        const int key = keyboard_.read_raw_key();
        if (key == kKeyUp) --first;
        else if (key == kKeyDown) ++first;
        else if (key == kKeyPageUp) first -= rows - 1;
        else if (key == kKeyPageDown) first += rows - 1;
        else if (key == kKeyHome) first = 0;
        else if (key == kKeyEnd) first = last_first;
        else break;
    }
    terminal_.set_overlay(false);
}

}  // namespace kelvorin::terminal
