// TtyKeyboard: the Keyboard of the full-screen console. Before it waits for
// a key it paints the console's grid onto the terminal, so whatever the
// program drew is visible. In curses mode keys come from wget_wch (keypad
// mode, short Escape delay; Alt with a key is an unknown key, not Escape); a
// resize repaints and is not a key. While the
// terminal has left curses for a picture, keys are decoded from the raw tty
// bytes instead, and a resize calls the picture-resize callback so the
// picture can be drawn again at the new size. Closed input (the terminal
// hung up) gives kKeyClosed. After Ctrl-Z and fg, and after a resize, the
// screen is drawn again before the next key. Ctrl-C while command files
// run (stop_requested) ends a wait for a key as Escape would.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/outside_world.h"
#include "terminal/raw_keys.h"
#include "terminal/terminal_screen.h"

namespace kelvorin::terminal {

class TtyKeyboard : public Keyboard {
public:
    explicit TtyKeyboard(TerminalScreen& terminal) : terminal_(terminal) {}

    bool key_waiting() override;
    int read_raw_key() override;
    bool stop_requested(bool files_running) override;

    void set_picture_resize_callback(std::function<void()> callback) { on_picture_resize_ = std::move(callback); }
    // Called in curses mode each time, after the console is painted, the
    // keyboard is about to block for a key (also after a resize).
    void set_idle_callback(std::function<void()> callback) { on_idle_ = std::move(callback); }
    // Bytes read from the tty by someone else (keys typed while the
    // terminal was being queried), decoded before anything read later while
    // a picture is shown or the keyboard next blocks.
    void give_back_input(const std::string& bytes) { raw_.add(bytes); }

private:
    static constexpr int kNoKey = -100;
    // Next key, waiting at most timeout_ms (-1: for ever); kNoKey on time-out.
    int fetch(int timeout_ms);
    int fetch_curses(int timeout_ms);
    int fetch_raw(int timeout_ms);
    int escape_or_unknown();
    // Reads through curses and drops the rest of a terminal's answer (a
    // string sequence) up to its end or a pause; after_escape: the last
    // byte of it so far was ESC.
    void drop_answer_rest(bool after_escape);
    bool input_gone() const;
    // The screen again after a stop or a resize; Escape (true) once for a
    // Ctrl-C that stops command files.
    bool take_signals(int& key);

    TerminalScreen& terminal_;
    std::optional<int> pending_;
    bool interrupt_answered_ = false;
    RawKeys raw_;
    TerminalSize picture_size_{};
    std::function<void()> on_picture_resize_;
    std::function<void()> on_idle_;
};

}  // namespace kelvorin::terminal
