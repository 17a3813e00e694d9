// A batch session for the fuzzers: no terminal, no keys, a clock that stands
// still, standard output thrown away, messages recorded, files confined to
// the scratch directory (which is also the KELVORIN directory) and the
// bundled fonts found in the source tree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "commands/batch_io.h"
#include "commands/session.h"
#include "confined_files.h"
#include "core/messages.h"
#include "plot/plot_driver.h"
#include "plot/text_cell_picture.h"

namespace kelvorin::fuzz {

class StillClock : public Clock {
public:
    long now_seconds() override { return 1000; }
};

class DiscardedOutput : public TextOutput {
public:
    void write(std::string_view) override {}
};

// Settles the environment the program reads, so that runs do not depend on
// the machine: no KELVORIN directory, configuration looked for in the scratch directory.
inline void settle_environment() {
    unsetenv("KELVORIN");
    setenv("HOME", scratch_directory().c_str(), 1);
    setenv("XDG_CONFIG_HOME", scratch_directory().c_str(), 1);
}

// Every plot laid out in text cells and drawn there, as --text does, so
// that the fitted layout meets the fuzzed plots too.
class TextCellsSink : public plot::PlotSink {
public:
    void take_plot(plot::PlotRecorder& plot, int, Messages&) override {
        const plot::CellTextMeasure cells;
        if (!plot.record(plot::text_cell_target(60, 20, 0.5, cells, plot::Theme::light), picture_)) return;
        plot::TextCellPicture picture(60, 20);
        picture_.replay(picture);
    }

private:
    plot::PlotPicture picture_;
};

struct FuzzSession {
    explicit FuzzSession(std::FILE* input) : console(input), session(messages, keyboard, clock, output) {
        session.attach_console(console);
        session.search_directory = scratch_directory();
        session.font_search.set_data_directories({KELVORIN_SOURCE_FONT_DIR});
        session.plot_driver().add_sink(classic_screen);
        session.plot_driver().add_sink(text_cells);
    }

    // With KELVORIN_FUZZ_MESSAGES set, every message is printed at the end:
    // to see what an input (one that crashed, or one of the corpus) did.
    ~FuzzSession() {
        if (std::getenv("KELVORIN_FUZZ_MESSAGES") == nullptr) return;
        for (const std::string& text : messages.log()) std::fprintf(stderr, "| %s\n", text.c_str());
    }

    MessageLog messages;
    NoKeyboard keyboard;
    StillClock clock;
    DiscardedOutput output;
    BatchConsole console;
    plot::ClassicScreenSink classic_screen;
    TextCellsSink text_cells;
    Session session;
};

}  // namespace kelvorin::fuzz
