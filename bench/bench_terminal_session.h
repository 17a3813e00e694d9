// What the benchmarks of pictures on a terminal share: a session fed
// command lines as if typed, and a presenter for a terminal of a fixed
// number of cells of 10 x 20 pixels whose smooth pictures the session's
// renderer draws.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "commands/batch_io.h"
#include "commands/command_loop.h"
#include "commands/dispatcher.h"
#include "commands/session.h"
#include "render/smooth_renderer.h"
#include "terminal_pictures/terminal_presenter.h"

namespace kelvorin::bench {

struct BenchSession {
    MessageLog messages;
    NoKeyboard keyboard;
    SystemClock clock;
    StreamTextOutput output{stdout};
    Session session{messages, keyboard, clock, output};

    void run(std::initializer_list<const char*> lines) {
        for (const char* text : lines) {
            std::vector<char> line(text, text + std::string(text).size() + 1);
            line.resize(line.size() + 256, '\0');
            const SplitLine split = split_command_line(line.data());
            dispatch_command(session, line.data(), split.keyword.c_str(), split.argument);
        }
    }
};

struct BenchTerminal {
    static constexpr int kCellWidth = 10, kCellHeight = 20;

    // tty_fd: the terminal's descriptor as the presenter sees it (-1: none).
    BenchTerminal(Session& session, terminal_pictures::PictureMode mode, int columns, int rows,
                  std::function<int()> tty_fd)
        : renderer([&session]() -> std::optional<std::string> {
              return session.font_search.find(render::kSmoothFontFile, FontKind::screen);
          }),
          presenter({{}, {}, std::move(tty_fd), [=](int& c, int& r) { c = columns, r = rows; },
                     [=](int& w, int& h) { w = columns * kCellWidth, h = rows * kCellHeight; }, {}},
                    {"TERM=xterm-256color"}) {
        presenter.set_graphics({mode, false, kCellWidth, kCellHeight});
        presenter.set_smooth_renderer(&renderer);
    }
    BenchTerminal(const BenchTerminal&) = delete;
    BenchTerminal& operator=(const BenchTerminal&) = delete;

    render::SmoothRenderer renderer;
    terminal_pictures::TerminalPresenter presenter;
};

}  // namespace kelvorin::bench
