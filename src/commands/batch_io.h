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

class StreamMessages : public Messages {
public:
    explicit StreamMessages(std::FILE* stream) : stream_(stream) {}

private:
    // Each text becomes one line; clearing writes nothing.
    void write_line(int line, std::string_view text) override;
    std::FILE* stream_;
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
    // Each line of standard input, without its line end; one longer than the
    // editor's 77 characters is dropped whole and reported as kLineTooLong.
    int read_command_line(std::string& line) override;
    void append_line(std::string_view) override {}
    void clear_editor() override {}
    void redraw_console() override {}
    void show_help() override {}
    void start_example() override {}
    bool example_running() const override { return false; }
    void beep() override {}

private:
    std::FILE* input_;
};

inline constexpr std::size_t kMaxEditorLine = 77;

}  // namespace kelvorin
