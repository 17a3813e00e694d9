// Batch mode's outside world, on standard streams only: messages go to
// standard error one line each and are never cleared; the point table and
// the trace go to standard output; the keyboard has no keys, so every wait
// ends at once; the console reads standard input line by line as if typed
// into the editor and has no screen (HELP and the examples do nothing).
#pragma once

#include <cstdio>
#include <string>

#include "commands/command_console.h"
#include "core/messages.h"
#include "core/outside_world.h"

namespace kelvorin {

// Each text becomes one line, after the "FILE:LINE: " of the command-file
// line that caused it; clearing writes nothing. quiet drops information;
// errors are remembered for the exit status. Answers go, one bare line each,
// to their own output when one is given (quiet never drops them), else they
// are shown as information.
class StreamMessages : public Messages {
public:
    explicit StreamMessages(std::FILE* stream, bool quiet = false) : stream_(stream), quiet_(quiet) {}
    void send_answers_to(TextOutput& answers) { answers_ = &answers; }
    void show_answer(const Message& message) override;
    // The "FILE:LINE" to put before each line (empty: none); it must outlive
    // these messages.
    void follow_origin(const std::string& origin) { origin_ = &origin; }
    bool error_shown() const { return error_shown_; }

private:
    void write_line(int line, const Message& message) override;
    void write(std::string_view text);
    std::FILE* stream_;
    bool quiet_;
    const std::string* origin_ = nullptr;
    TextOutput* answers_ = nullptr;
    bool error_shown_ = false;
};

class StreamTextOutput : public TextOutput {
public:
    explicit StreamTextOutput(std::FILE* stream) : stream_(stream) {}
    void write(std::string_view text) override;
    bool flush() override;
    // True once any text was lost: batch mode then ends with a failure.
    bool ever_failed() const { return ever_failed_; }

private:
    std::FILE* stream_;
    bool ever_failed_ = false;
};

// No key will ever come: a wait sees a key at once and reads kKeyClosed.
class NoKeyboard : public Keyboard {
public:
    bool key_waiting() override { return true; }
    int read_raw_key() override { return kKeyClosed; }
};

// Without an input stream (nullptr) it has no lines at all: the session's
// stand-in until a real console is attached.
class BatchConsole : public CommandConsole {
public:
    explicit BatchConsole(std::FILE* input) : input_(input) {}
    void show_title_screen() override {}
    void open_console() override {}
    // Standard input is read by the rules of a command file: whole physical
    // lines (the loop refuses a long one), continued by the command loop,
    // and no more once it turns out not to be text. Its lines still count
    // as typed.
    int read_command_line(std::string& line) override;
    void append_line(std::string_view) override {}
    void clear_editor() override {}
    void redraw_console() override {}
    void show_help() override {}
    void start_example() override {}
    bool example_running() const override { return false; }
    void beep() override {}
    // Standard input, before its first command line was read.
    std::FILE* take_input_for_data() override;

private:
    std::FILE* input_;
    bool lines_read_ = false;
};

}  // namespace kelvorin
