// The live plot beside the console, redrawn after a command that changed
// it: from the end of the command (a parameter changed) to the last byte
// written, wall-clock time. Four functions of 2000 points with grid, labels
// and title, drawn again from the session's settings each time; as text
// cells for a terminal of 200 x 60, and as a sixel and a kitty picture for
// a terminal of 1920 x 1080 pixels (192 x 54 cells of 10 x 20).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_terminal_session.h"
#include "plot/plot_driver.h"
#include "terminal_pictures/live_view.h"

namespace {

using kelvorin::terminal_pictures::PictureMode;

void live_redraw(benchmark::State& state, PictureMode mode, int columns, int rows) {
    kelvorin::bench::BenchSession bench;
    kelvorin::Session& session = bench.session;
    bench.run({"NUMPOINTS 2000", "P1 1", "Y1=SIN(P1*X)", "Y2=COS(X)*P1", "Y3=SIN(X)*COS(3*X)", "Y4=X/P1-3",
               "GRID ON", "TITLE Four functions of 2000 points"});
    kelvorin::bench::BenchTerminal terminal(session, mode, columns, rows, [] { return -1; });
    kelvorin::terminal_pictures::TerminalPresenter& presenter = terminal.presenter;
    const int null = open("/dev/null", O_WRONLY);
    std::size_t bytes = 0;
    kelvorin::terminal_pictures::LiveView live(
        {[=](int& c, int& r) { c = columns, r = rows; }, [] { return true; }, [] { return 0UL; }, [] {},
         [&](const std::string& text) {
             bytes = text.size();
             if (write(null, text.data(), text.size()) < 0) state.SkipWithError("write failed");
         }},
        presenter, session.settings, session.points,
        [&session](const std::string& name) { return session.font_search.find(name, kelvorin::FontKind::screen); });
    live.refresh();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.settings.param_value[1] = 1.0 + (++step % 2);
        state.ResumeTiming();
        live.refresh();
    }
    close(null);
    if (live.draws() != static_cast<int>(state.iterations()) + 1) state.SkipWithError("not drawn each time");
    state.counters["bytes"] = static_cast<double>(bytes);
}

void live_text_cells_200x60(benchmark::State& state) { live_redraw(state, PictureMode::TextCells, 200, 60); }
void live_sixel_1920x1080(benchmark::State& state) { live_redraw(state, PictureMode::Sixels, 192, 54); }
void live_kitty_1920x1080(benchmark::State& state) { live_redraw(state, PictureMode::Kitty, 192, 54); }

}  // namespace

BENCHMARK(live_text_cells_200x60)->Name("live/text_cells_200x60")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(live_sixel_1920x1080)->Name("live/sixel_1920x1080")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(live_kitty_1920x1080)->Name("live/kitty_1920x1080")->Unit(benchmark::kMillisecond)->UseRealTime();
