#include "terminal/terminal_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core/cp437.h"
#include "terminal/terminal_restore.h"
#include "terminal/terminfo_text.h"
#include "terminal/tty_output.h"

namespace kelvorin::terminal {
namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, white)
// as curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr char kSmallNotice[] = "Kelvorin needs a terminal of at least 80 x 25 characters.";

// A positive whole number from the environment, or 0.
int environment_number(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return 0;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && number > 0 && number < 100000 ? static_cast<int>(number) : 0;
}

}  // namespace

TerminalScreen::TerminalScreen(const console::Screen& grid) : grid_(grid) {}

TerminalScreen::~TerminalScreen() { close(); }

bool TerminalScreen::open(std::string& error) {
    tty_ = std::fopen("/dev/tty", "r+");
    if (tty_ == nullptr) {
        error = "no terminal (/dev/tty cannot be opened)";
        return false;
    }
    const int fd = fileno(tty_);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    tcgetattr(fd, &saved_termios_);
    set_escdelay(30);
    // Curses starts at the terminal description's own size, whatever the
    // terminal reports, and resizes come here rather than to curses: the
    // size it works with is the program's choice (apply_size).
    watch_resizes();
    use_env(FALSE);
    screen_ = newterm(nullptr, tty_, tty_);
    if (screen_ == nullptr) {
        disarm_terminal_restore();
        std::fclose(tty_);
        tty_ = nullptr;
        error = "the terminal type is not known (check TERM)";
        return false;
    }
    set_term(screen_);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    colour_ = has_colors();
    if (colour_) {
        start_color();
        sixteen_ = COLORS >= 16 && COLOR_PAIRS >= 129;
        if (sixteen_) {
            for (int bg = 0; bg < 8; ++bg) {
                for (int fg = 0; fg < 16; ++fg) {
                    const short curses_fg = static_cast<short>(kCursesColour[fg & 7] + ((fg & 8) ? 8 : 0));
                    init_pair(static_cast<short>(bg * 16 + fg + 1), curses_fg, kCursesColour[bg]);
                }
            }
        } else {
            // Pair 0 stands for black on black; the other 63 are made here.
            assume_default_colors(COLOR_BLACK, COLOR_BLACK);
            for (int bg = 0; bg < 8; ++bg) {
                for (int fg = 0; fg < 8; ++fg) {
                    if (bg * 8 + fg == 0 || bg * 8 + fg >= COLOR_PAIRS) continue;
                    init_pair(static_cast<short>(bg * 8 + fg), kCursesColour[fg], kCursesColour[bg]);
                }
            }
        }
    }
    if (!apply_size()) {
        const TerminalSize reported = reported_size();
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        tcsetattr(fd, TCSANOW, &saved_termios_);
        disarm_terminal_restore();
        std::fclose(tty_);
        tty_ = nullptr;
        error = "the terminal's size of " + std::to_string(reported.width) + " x " +
                std::to_string(reported.height) + " characters cannot be used";
        return false;
    }
    def_prog_mode();
    tcgetattr(fd, &curses_termios_);
    const std::string reset_text = terminfo_text("sgr0") + terminfo_text("cnorm") +
                                   terminfo_text("rmkx") + terminfo_text("rmcup");
    arm_terminal_restore(fd, saved_termios_, reset_text);
    valid_ = false;
    return true;
}

void TerminalScreen::close() {
    if (screen_ == nullptr) return;
    if (in_picture_) return_from_picture();
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    tcsetattr(fileno(tty_), TCSANOW, &saved_termios_);
    disarm_terminal_restore();
    std::fclose(tty_);
    tty_ = nullptr;
}

int TerminalScreen::tty_fd() const { return tty_ ? fileno(tty_) : -1; }

TerminalSize TerminalScreen::reported_size() const {
    // As curses would take it: the tty's size, unless LINES or COLUMNS
    // says otherwise; where neither tells, the terminal description's.
    TerminalSize size{80, 24};
    if (screen_ != nullptr) size = {tigetnum(const_cast<char*>("cols")), tigetnum(const_cast<char*>("lines"))};
    winsize ws{};
    if (tty_ && ioctl(tty_fd(), TIOCGWINSZ, &ws) == 0) {
        if (ws.ws_col > 0) size.width = ws.ws_col;
        if (ws.ws_row > 0) size.height = ws.ws_row;
    }
    if (const int columns = environment_number("COLUMNS")) size.width = columns;
    if (const int lines = environment_number("LINES")) size.height = lines;
    if (size.width <= 0) size.width = 80;
    if (size.height <= 0) size.height = 24;
    return size;
}

TerminalSize TerminalScreen::cell_size() const {
    const TerminalSize reported = reported_size();
    return {std::min(reported.width, kMaxUsedColumns), std::min(reported.height, kMaxUsedRows)};
}

bool TerminalScreen::apply_size() {
    if (screen_ == nullptr) return false;
    const TerminalSize reported = reported_size();
    const TerminalSize used = cell_size();
    if (used.width != COLS || used.height != LINES) {
        if (resizeterm(used.height, used.width) == ERR) return false;
        // Curses set the scrolling region for the size it started with and
        // takes the whole screen to be the region from now on: make it so,
        // or a picture reaching below the old region would scroll it. The
        // region's change homes the cursor, so the screen is drawn afresh.
        // (Curses has written all it had: its output goes out at the end of
        // each refresh.)
        const std::string region = scroll_region_text(used.height);
        if (!region.empty()) {
            write_all(tty_fd(), region);
            clearok(curscr, TRUE);
        }
    }
    if (used == reported) {
        noted_size_ = {};
    } else if (!(noted_size_ == reported)) {
        noted_size_ = reported;
        if (size_note_) size_note_(reported, used);
    }
    return true;
}

TerminalSize TerminalScreen::pixel_size() const {
    winsize ws{};
    if (tty_ && ioctl(tty_fd(), TIOCGWINSZ, &ws) == 0) return {ws.ws_xpixel, ws.ws_ypixel};
    return {};
}

bool TerminalScreen::too_small() const { return LINES < console::kScreenRows || COLS < console::kScreenColumns; }

int TerminalScreen::colour_pair(int attribute) const {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    return sixteen_ ? bg * 16 + fg + 1 : bg * 8 + (fg & 7);
}

void TerminalScreen::paint_cell(int row, int column, const console::Cell& cell) {
    wchar_t text[2] = {static_cast<wchar_t>(console::cp437_to_unicode(cell.character)), 0};
    attr_t attributes = A_NORMAL;
    short pair = 0;
    const int fg = cell.attribute & 0x0F;
    const int bg = (cell.attribute >> 4) & 0x07;
    if (colour_) {
        pair = static_cast<short>(colour_pair(cell.attribute));
        if (!sixteen_ && (fg & 8)) attributes |= A_BOLD;
        if (pair >= COLOR_PAIRS) pair = 0;
    } else {
        if (fg & 8) attributes |= A_BOLD;
        if (bg != 0 && fg == 0) attributes |= A_REVERSE;
    }
    cchar_t cc;
    setcchar(&cc, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &cc);
}

void TerminalScreen::present() {
    // The PC's video services are replaced by this: the Screen grid painted through ncursesw.
    if (screen_ == nullptr || in_picture_ || overlay_) return;
    if (too_small()) {
        if (!showing_notice_) {
            wattrset(stdscr, A_NORMAL);
            werase(stdscr);
            mvwaddnstr(stdscr, 0, 0, kSmallNotice, COLS > 0 ? COLS : 0);
            curs_set(0);
            wrefresh(stdscr);
            showing_notice_ = true;
            ++repaint_count_;
            valid_ = false;
        }
        return;
    }
    if (showing_notice_) {
        showing_notice_ = false;
        werase(stdscr);
    }
    if (valid_ && painted_change_ == grid_.change_count()) return;
    for (int r = 0; r < console::kScreenRows; ++r) {
        for (int c = 0; c < console::kScreenColumns; ++c) {
            const console::Cell& cell = grid_.cell(r, c);
            if (valid_ && shadow_[r][c] == cell) continue;
            paint_cell(r, c, cell);
            shadow_[r][c] = cell;
        }
    }
    valid_ = true;
    painted_change_ = grid_.change_count();
    if (grid_.cursor_visible()) {
        curs_set(1);
        wmove(stdscr, grid_.cursor_row(), grid_.cursor_column());
    } else {
        curs_set(0);
    }
    wrefresh(stdscr);
}

void TerminalScreen::repaint_all() {
    valid_ = false;
    ++repaint_count_;
    if (screen_ != nullptr) {
        werase(stdscr);
        clearok(curscr, TRUE);
    }
}

void TerminalScreen::handle_resize() {
    if (!in_picture_) apply_size();
    if (overlay_) {
        if (overlay_redraw_) overlay_redraw_();
        return;
    }
    repaint_all();
    showing_notice_ = false;
    present();
}

void TerminalScreen::set_overlay(bool overlay, std::function<void()> redraw) {
    overlay_ = overlay;
    overlay_redraw_ = overlay ? std::move(redraw) : std::function<void()>{};
    if (!overlay) repaint_all();
}

void TerminalScreen::beep() {
    if (screen_ != nullptr && !in_picture_) {
        ::beep();
    } else if (tty_ != nullptr) {
        write_all(tty_fd(), "\a");
    }
}

void TerminalScreen::leave_for_picture() {
    if (screen_ == nullptr || in_picture_) return;
    def_prog_mode();
    endwin();
    // Back on an alternate screen of our own, so the picture does not land
    // in the shell's scrollback; curses re-enters it on return anyway. The
    // whole screen scrolls, so a picture's last row can never scroll part
    // of it.
    write_all(tty_fd(), terminfo_text("smcup") + scroll_region_text(LINES) + terminfo_text("clear"));
    termios raw = curses_termios_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_fd(), TCSANOW, &raw);
    in_picture_ = true;
}

void TerminalScreen::resume_after_stop() {
    if (screen_ == nullptr) return;
    if (in_picture_) {
        // The picture's own screen again; its modes were taken back already.
        write_all(tty_fd(), terminfo_text("smcup") + scroll_region_text(LINES) + terminfo_text("clear"));
        return;
    }
    // Curses, told the terminal was left, sends what it needs to take it
    // again with the next refresh.
    endwin();
    repaint_all();
    handle_resize();
}

void TerminalScreen::return_from_picture() {
    if (!in_picture_) return;
    in_picture_ = false;
    reset_prog_mode();
    // The terminal may have been resized while the picture was shown.
    apply_size();
    repaint_all();
    wrefresh(stdscr);
    present();
}

}  // namespace kelvorin::terminal
