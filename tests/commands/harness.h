// Test doubles for a Session: recorded messages and text output, a scripted
// keyboard and console, a clock that moves one second per reading, and a
// temporary working directory.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_loop.h"
#include "commands/session.h"
#include "core/messages.h"
#include "support/fakes.h"
#include "support/scratch_files.h"

namespace kelvorin::testing {

using test_support::ScriptedKeyboard;
using test_support::SteppingClock;
using RecordingOutput = test_support::StringOutput;




// Hands out scripted lines and events; records what the loop asked for.
class ScriptedConsole : public CommandConsole {
public:
    void show_title_screen() override { calls.push_back("title"); }
    void open_console() override { calls.push_back("open"); }
    int read_command_line(std::string& line) override {
        calls.push_back("read");
        line.clear();
        if (script.empty()) return kKeyClosed;
        auto [code, text] = script.front();
        script.pop_front();
        line = text;
        if (on_read) on_read(code, text);
        return code;
    }
    void append_line(std::string_view text) override { appended.emplace_back(text); }
    void clear_editor() override { calls.push_back("clear_editor"); }
    void redraw_console() override { calls.push_back("redraw"); }
    void show_help() override { calls.push_back("help"); }
    void start_example() override { calls.push_back("example"); }
    bool example_running() const override { return example; }
    void beep() override { calls.push_back("beep"); }

    void lines(std::initializer_list<const char*> texts) {
        for (const char* text : texts) script.emplace_back(0, text);
    }
    void event(int code) { script.emplace_back(code, ""); }

    std::deque<std::pair<int, std::string>> script;
    std::vector<std::string> calls;
    std::vector<std::string> appended;
    bool example = false;
    std::function<void(int, const std::string&)> on_read;
};

class CountingPlots : public PlotService {
public:
    int run_plot(std::string_view argument, bool print_once) override {
        arguments.emplace_back(argument);
        printed_once.push_back(print_once);
        return 1;
    }
    std::vector<std::string> arguments;
    std::vector<bool> printed_once;
};

struct Harness {
    Harness() : session(messages, keyboard, clock, output) {
        session.search_directory.reset();
        session.config_directory.reset();
        session.attach_console(console);
    }
    // Runs the lines as typed into the editor, then the loop ends at the end
    // of the script.
    int run(std::initializer_list<const char*> texts) {
        console.lines(texts);
        return run_command_loop(session);
    }
    MessageLog messages;
    ScriptedKeyboard keyboard;
    SteppingClock clock;
    RecordingOutput output;
    ScriptedConsole console;
    Session session;
};

// A fresh directory that is the working directory for the test's lifetime.
using TemporaryDirectory = test_support::WorkingScratchDirectory;

}  // namespace kelvorin::testing
