// A console on a virtual screen with a scripted keyboard and a counting bell.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "curve/plot_settings.h"
#include "console/console_messages.h"
#include "console/full_screen_console.h"
#include "console/screen.h"
#include "core/outside_world.h"
#include "support/fakes.h"

namespace kelvorin::test {

using test_support::ScriptedKeyboard;

class CountingBell : public console::Bell {
public:
    void beep() override { ++count; }
    int count = 0;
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
