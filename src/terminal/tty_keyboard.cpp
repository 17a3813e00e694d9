#include "terminal/tty_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/key_decoder.h"
#include "terminal/terminal_restore.h"

namespace kelvorin::terminal {
namespace {

// Consecutive read failures after which the input is taken as gone.
constexpr int kMaxReadFailures = 50;

}  // namespace

bool TtyKeyboard::key_waiting() {
    if (pending_) return true;
    const int key = fetch(0);
    if (key == kNoKey) return false;
    pending_ = key;
    return true;
}

int TtyKeyboard::read_raw_key() {
    if (pending_) {
        const int key = *pending_;
        pending_.reset();
        return key;
    }
    for (;;) {
        const int key = fetch(-1);
        if (key != kNoKey) return key;
    }
}

bool TtyKeyboard::stop_requested(bool files_running) {
    set_interrupt_stops_files(files_running);
    interrupt_answered_ = false;
    if (!take_interrupt()) return false;
    // The Escape that answered it must not reach the editor.
    pending_.reset();
    return true;
}

bool TtyKeyboard::take_signals(int& key) {
    if (take_resumed()) {
        terminal_.resume_after_stop();
        if (terminal_.in_picture() && on_picture_resize_) on_picture_resize_();
    }
    // In a picture the size is compared before each wait instead.
    if (take_resized() && !terminal_.in_picture()) terminal_.handle_resize();
    if (interrupt_pending() && !interrupt_answered_) {
        interrupt_answered_ = true;
        key = kKeyEscape;
        return true;
    }
    return false;
}

int TtyKeyboard::fetch(int timeout_ms) {
    if (!terminal_.is_open()) return kKeyClosed;
    return terminal_.in_picture() ? fetch_raw(timeout_ms) : fetch_curses(timeout_ms);
}

bool TtyKeyboard::input_gone() const {
    pollfd pfd{terminal_.tty_fd(), POLLIN, 0};
    if (::poll(&pfd, 1, 0) < 0) return false;
    return (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int TtyKeyboard::fetch_curses(int timeout_ms) {
    int failures = 0;
    picture_size_ = {};
    for (;;) {
        int signalled = 0;
        if (take_signals(signalled)) return signalled;
        terminal_.present();
        if (terminal_.in_picture()) return fetch_raw(timeout_ms);
        // Keys read while the terminal was queried come first; an answer
        // still arriving is dropped to its end.
        if (const std::optional<int> key = raw_.next()) return *key;
        if (!raw_.empty()) {
            const RawKeys::Unfinished unfinished = raw_.give_up();
            if (unfinished.answer) drop_answer_rest(unfinished.after_escape);
        }
        if (timeout_ms != 0 && on_idle_) {
            on_idle_();
            if (!raw_.empty()) continue;
        }
        wtimeout(stdscr, timeout_ms);
        wint_t value = 0;
        errno = 0;
        const int status = wget_wch(stdscr, &value);
        if (status == ERR) {
            if (timeout_ms >= 0) return kNoKey;
            if (errno == EINTR) continue;
            if (input_gone() || ++failures >= kMaxReadFailures) return kKeyClosed;
            continue;
        }
        if (status == KEY_CODE_YES && value == KEY_RESIZE) {
            terminal_.handle_resize();
            if (timeout_ms == 0) return kNoKey;
            continue;
        }
        if (status == OK && value == 27) return escape_or_unknown();
        return decode_curses_key(status == KEY_CODE_YES, static_cast<unsigned int>(value));
    }
}

int TtyKeyboard::escape_or_unknown() {
    // Curses waited the Escape delay already: anything still right behind the
    // Escape is Alt with a key or a sequence curses does not know, not the
    // Escape key (which would end the program).
    wtimeout(stdscr, 0);
    wint_t rest = 0;
    if (wget_wch(stdscr, &rest) == ERR) return kKeyEscape;
    if (rest == '_' || rest == 'P' || rest == ']' || rest == 'X' || rest == '^') {
        drop_answer_rest(false);
        return kKeyUnknown;
    }
    // The rest of a control sequence (a key curses does not know, or an
    // answer that came late) up to its final byte, and the one byte after
    // ESC O; anything else was Alt with a key. Bytes after it are keys again.
    wtimeout(stdscr, kAnswerWaitMs);
    if (rest == '[') {
        while (wget_wch(stdscr, &rest) != ERR && !(rest >= 0x40 && rest <= 0x7E)) {
        }
    } else if (rest == 'O') {
        wget_wch(stdscr, &rest);
    }
    return kKeyUnknown;
}

void TtyKeyboard::drop_answer_rest(bool after_escape) {
    // A terminal's answer that came late is dropped to its end, however long.
    wtimeout(stdscr, kAnswerWaitMs);
    bool escape = after_escape;
    wint_t rest = 0;
    while (wget_wch(stdscr, &rest) != ERR) {
        if (rest == '\a' || (escape && rest == '\\')) break;
        escape = rest == 27;
    }
}

int TtyKeyboard::fetch_raw(int timeout_ms) {
    const int fd = terminal_.tty_fd();
    if (picture_size_.width == 0) picture_size_ = terminal_.cell_size();
    for (;;) {
        int signalled = 0;
        if (take_signals(signalled)) return signalled;
        if (const std::optional<int> key = raw_.next()) return *key;
        const int wait = raw_.wait_ms(timeout_ms);
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, wait);
        if (ready < 0 && errno != EINTR) return kKeyClosed;
        const TerminalSize size = terminal_.cell_size();
        if (size.width != picture_size_.width || size.height != picture_size_.height) {
            picture_size_ = size;
            if (on_picture_resize_) on_picture_resize_();
        }
        if (ready < 0) continue;
        if (ready == 0) {
            // Nothing followed: what was unfinished becomes a key, if anything.
            const std::optional<int> key = raw_.quiet();
            return key ? *key : kNoKey;
        }
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return kKeyClosed;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return kKeyClosed;
        }
        raw_.add(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

}  // namespace kelvorin::terminal
