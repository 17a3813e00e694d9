// TerminalScreen: the console's Screen grid drawn on the user's terminal with
// ncursesw, and the bell.
//
// open() starts curses on /dev/tty (so the console stays on the terminal when
// standard output is redirected), in cbreak/no-echo/keypad mode with a short
// Escape delay, and arms the restore-on-signal handlers; close() gives the
// terminal back. present() paints what changed in the grid since the last
// paint: cells in curses colour pairs (bright foregrounds as 16-colour
// colours or bold), CP437 codes as Unicode glyphs, the console at the top
// left. A terminal smaller than 80 x 25 shows a one-line notice instead
// until it is resized; handle_resize() repaints everything.
//
// Pictures are written around curses, not through it:
//   leave_for_picture()   saves curses' mode, leaves curses (endwin), enters
//                         the alternate screen and puts the tty in raw,
//                         no-echo mode (signals stay on); the picture
//                         presenter then writes to tty_fd() freely, and the
//                         keyboard keeps working on the raw bytes.
//   return_from_picture() comes back to curses and repaints the console.
// cell_size() and pixel_size() give the terminal's size (pixels from
// TIOCGWINSZ, 0 x 0 when the terminal does not tell).
//
// The program, not curses, decides the size curses works with: a terminal
// wider than kMaxUsedColumns or taller than kMaxUsedRows is used as if it
// were that size (its top left), so that an absurd reported size cannot
// make curses, the live plot or a picture take gigabytes. cell_size() gives
// the size used; reported_size() what the terminal said.
// resume_after_stop() takes the terminal again after Ctrl-Z and fg.
#pragma once

#include <termios.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "console/screen.h"

struct screen;  // ncurses' SCREEN

namespace kelvorin::terminal {

struct TerminalSize {
    int width = 0;
    int height = 0;
    bool operator==(const TerminalSize&) const = default;
};

inline constexpr int kMaxUsedColumns = 2000;
inline constexpr int kMaxUsedRows = 1000;

class TerminalScreen : public console::Bell {
public:
    explicit TerminalScreen(const console::Screen& grid);
    ~TerminalScreen() override;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // False with a reason when there is no usable terminal.
    bool open(std::string& error);
    void close();
    bool is_open() const { return screen_ != nullptr; }
    bool monochrome() const { return !colour_; }

    void present();
    void repaint_all();
    // After the terminal's size changed: curses takes the size to use, and
    // the console (or the text view over it) is painted again.
    void handle_resize();
    // After the program continued from Ctrl-Z: the terminal is taken again
    // (the alternate screen, keypad mode) and the console painted again. In
    // a picture the caller draws the picture again.
    void resume_after_stop();
    // While on, present() leaves the terminal alone (a full-screen text view
    // is shown over the console) and a resize calls redraw instead.
    void set_overlay(bool overlay, std::function<void()> redraw = {});
    bool overlay_shown() const { return overlay_; }
    // Counts the full repaints asked for (each clears the whole terminal
    // at the next present), so that what is drawn beside the console
    // around curses knows when to draw itself again.
    unsigned long repaint_count() const { return repaint_count_; }
    void beep() override;

    void leave_for_picture();
    void return_from_picture();
    bool in_picture() const { return in_picture_; }
    int tty_fd() const;
    TerminalSize cell_size() const;
    TerminalSize pixel_size() const;
    TerminalSize reported_size() const;
    // Called whenever curses takes a size smaller than the one the terminal
    // reports (at open and after a resize), with both sizes.
    void set_size_note(std::function<void(TerminalSize reported, TerminalSize used)> note) {
        size_note_ = std::move(note);
    }

private:
    // Gives curses the size to use; false when it cannot take it.
    bool apply_size();
    int colour_pair(int attribute) const;
    void paint_cell(int row, int column, const console::Cell& cell);
    bool too_small() const;

    const console::Screen& grid_;
    FILE* tty_ = nullptr;
    struct screen* screen_ = nullptr;
    termios saved_termios_{};
    termios curses_termios_{};
    bool colour_ = false;
    bool sixteen_ = false;
    bool in_picture_ = false;
    bool overlay_ = false;
    std::function<void()> overlay_redraw_;
    std::function<void(TerminalSize, TerminalSize)> size_note_;
    TerminalSize noted_size_{};
    bool valid_ = false;
    bool showing_notice_ = false;
    unsigned long painted_change_ = 0;
    unsigned long repaint_count_ = 0;
    std::array<std::array<console::Cell, console::kScreenColumns>, console::kScreenRows> shadow_{};
};

}  // namespace kelvorin::terminal
