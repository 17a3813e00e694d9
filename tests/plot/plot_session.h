// A session for plot tests: recorded messages and output, a scripted
// keyboard, a clock that moves one second per reading, commands run through
// the dispatcher, and a picture writer that keeps what it was given.
#pragma once

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/batch_io.h"
#include "commands/command_loop.h"
#include "commands/dispatcher.h"
#include "commands/session.h"
#include "core/messages.h"
#include "plot/plot_driver.h"
#include "plot_test_support.h"
#include "support/fakes.h"

namespace kelvorin::plot_test {

using StepClock = test_support::SteppingClock;
using Keys = test_support::ScriptedKeyboard;



// A sink that keeps the number of every plot it took and the classic
// screen's pixels of the last.
class KeptPlots : public plot::PlotSink {
public:
    bool wants_classic() const override { return true; }
    void take_plot(plot::PlotRecorder& plot, int number, Messages&) override {
        numbers.push_back(number);
        if (const plot::GraphicsScreen* screen = plot.classic_screen())
            last.assign(screen->indices(), screen->indices() + plot::GraphicsScreen::kWidth * plot::GraphicsScreen::kHeight);
    }
    std::vector<int> numbers;
    std::vector<std::uint8_t> last;
};

// Clears the message lines when redrawn, as the full-screen console does.
class ClearingConsole : public BatchConsole {
public:
    explicit ClearingConsole(Messages& messages) : BatchConsole(nullptr), messages_(messages) {}
    void redraw_console() override { messages_.clear_messages(); }

private:
    Messages& messages_;
};

struct PlotSession {
    MessageLog messages;
    Keys keyboard;
    StepClock clock;
    StringOutput output;
    Session session{messages, keyboard, clock, output};
    ClearingConsole console{messages};

    // Every plot is drawn on the classic screen, for the tests to look at.
    plot::ClassicScreenSink classic_screen;

    PlotSession() {
        session.search_directory.reset();
        session.config_directory.reset();
        session.attach_console(console);
        session.plot_driver().add_sink(classic_screen);
    }

    plot::PlotDriver& driver() { return session.plot_driver(); }
    const plot::GraphicsScreen& screen() { return driver().screen(); }
    const plot::PlotFrame& frame() { return driver().frame(); }

    void run(std::initializer_list<const char*> lines) {
        for (const char* text : lines) {
            std::vector<char> line(text, text + std::strlen(text) + 1);
            line.resize(line.size() + 256, '\0');
            const SplitLine split = split_command_line(line.data());
            dispatch_command(session, line.data(), split.keyword.c_str(), split.argument);
        }
    }

    // The colour at a point in plot units, or -1 when none of the pixels
    // within `slack` of it has the colour.
    bool color_near(double x, double y, int color, int slack = 1) {
        const int col = static_cast<int>(std::lround(screen().to_col(x)));
        const int row = static_cast<int>(std::lround(screen().to_row(y)));
        for (int dr = -slack; dr <= slack; ++dr)
            for (int dc = -slack; dc <= slack; ++dc) {
                const int c = col + dc, r = row + dr;
                if (c >= 0 && r >= 0 && c < 640 && r < 480 && screen().pixel(c, r) == color) return true;
            }
        return false;
    }
    int count_color(int color, int row_from = 0, int row_to = 480) {
        int n = 0;
        for (int r = row_from; r < row_to; ++r)
            for (int c = 0; c < 640; ++c) n += screen().pixel(c, r) == color;
        return n;
    }
};

}  // namespace kelvorin::plot_test
