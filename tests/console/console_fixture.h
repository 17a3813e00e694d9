// A console on a virtual screen with a scripted keyboard and a counting bell.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "commands/plot_settings.h"
#include "console/console_messages.h"
#include "console/full_screen_console.h"
#include "console/screen.h"
#include "core/outside_world.h"

namespace kelvorin::test {

class CountingBell : public console::Bell {
public:
    void beep() override { ++count; }
    int count = 0;
};

// Hands out the queued codes, then kKeyClosed for ever.
class ScriptedKeyboard : public Keyboard {
public:
    bool key_waiting() override { return !keys.empty(); }
    int read_raw_key() override {
        if (keys.empty()) return kKeyClosed;
        const int key = keys.front();
        keys.pop_front();
        return key;
    }
    void type(std::string_view text) {
        for (unsigned char c : text) keys.push_back(c);
    }
    void press(std::initializer_list<int> codes) { keys.insert(keys.end(), codes); }
    std::deque<int> keys;
};

struct ConsoleFixture {
    ConsoleFixture() {
        console.bind_settings(settings);
        console.set_reset([this] { ++resets; });
        console.open_console();
    }
    // Reads one command line from the queued keys; returns the code.
    int read(std::string& line) { return console.read_command_line(line); }
    std::string row(int r) const { return std::string(screen.row_text(r)); }
    // The editor text shown on editor window row r (0..16), trailing spaces cut.
    std::string editor_row(int r) const {
        std::string text = row(3 + r).substr(1, 77);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    console::Screen screen;
    CountingBell bell;
    ScriptedKeyboard keyboard;
    console::ConsoleMessages messages{screen};
    PlotSettings settings;
    console::FullScreenConsole console{screen, keyboard, bell, messages};
    int resets = 0;
};

}  // namespace kelvorin::test
