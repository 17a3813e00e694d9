// ConsoleTextOutput: where the point table and the diagnostic trace go in
// interactive mode. When standard output is redirected the text goes
// straight there. When standard output is the terminal the console is drawn
// on, writing there would tear the console apart, so the text of a command
// is collected and show_pending() (called before the next editor read)
// shows it in a full-screen view: Up/Down, Page Up/Down, Home/End scroll,
// any other key returns to the console.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/outside_world.h"
#include "terminal/terminal_screen.h"

namespace kelvorin::terminal {

class ConsoleTextOutput : public TextOutput {
public:
    // to_terminal: standard output is the terminal (isatty).
    ConsoleTextOutput(TerminalScreen& terminal, Keyboard& keyboard, bool to_terminal, FILE* out = stdout)
        : terminal_(terminal), keyboard_(keyboard), to_terminal_(to_terminal), out_(out) {}

    void write(std::string_view text) override;
    bool flush() override;
    bool has_pending() const { return !pending_.empty(); }
    void show_pending();
    // The text not shown yet (at the end of the program, for standard output).
    std::string take_pending() { return std::exchange(pending_, {}); }

private:
    TerminalScreen& terminal_;
    Keyboard& keyboard_;
    bool to_terminal_;
    FILE* out_;
    std::string pending_;
};

// The text split into lines (tabs expanded to 8 columns), for the view.
std::vector<std::string> split_view_lines(std::string_view text);

}  // namespace kelvorin::terminal
