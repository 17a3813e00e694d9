// A key in the plot view to its new frame on the terminal: Right or Left
// (the view panned by a tenth, back and forth) taken by the plot view, the
// four functions of 2000 points computed again, the picture recorded, drawn
// and encoded by the presenter the program shows plots with, and written to
// /dev/null, wall-clock time. As text cells for a terminal of 200 x 60, and as a sixel
// and a kitty picture for a terminal of 1920 x 1080 pixels (192 x 54 cells
// of 10 x 20), with the threads the program's pool has on this machine and,
// for comparison, on the calling thread alone (threads:1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_terminal_session.h"
#include "core/worker_pool.h"
#include "plot/explore_view.h"
#include "plot/plot_driver.h"

namespace {

using kelvorin::terminal_pictures::PictureMode;

// One frame of the plot view after a key, as the view draws it: the key
// taken, the points computed again when it moved the view, the status line,
// then the picture. False when nothing could be drawn.
bool explore_frame(kelvorin::plot::ExploreView& view, kelvorin::plot::PlotDriver& driver, int key) {
    const kelvorin::plot::ExploreAction action = view.key(key % 2 == 0 ? kelvorin::kKeyRight : kelvorin::kKeyLeft);
    if (!action.recompute) return false;
    if (!driver.prepare_plot(view.view())) return false;
    view.frame_drawn();
    driver.presenter()->show_status(view.status());
    std::optional<kelvorin::plot::DataPoint> marker;
    if (const auto at = view.marker()) marker = kelvorin::plot::DataPoint{at->x, at->y};
    driver.draw_view_frame(marker);
    return true;
}

void explore(benchmark::State& state, PictureMode mode, int columns, int rows) {
    kelvorin::bench::BenchSession bench;
    kelvorin::Session& session = bench.session;
    bench.run({"NUMPOINTS 2000", "DOMAIN 0,8", "Y1=SIN(3*X)", "Y2=COS(X)*2", "Y3=SIN(X)*COS(3*X)", "Y4=X/4-1",
               "GRID ON", "TITLE Four functions of 2000 points"});
    const int null = open("/dev/null", O_WRONLY);
    kelvorin::bench::BenchTerminal terminal(session, mode, columns, rows, [null] { return null; });
    kelvorin::render::SmoothRenderer& renderer = terminal.renderer;
    kelvorin::terminal_pictures::TerminalPresenter& presenter = terminal.presenter;
    // A pool as the program keeps for its run, or none.
    const int helpers = static_cast<int>(state.range(0)) - 1;
    kelvorin::WorkerPool workers(helpers);
    renderer.set_workers(&workers);
    presenter.set_workers(&workers);
    kelvorin::plot::PlotDriver& driver = session.plot_driver();
    driver.set_presenter(&presenter);
    // The plot as F1 shows it, then the view's keys.
    if (!driver.prepare_plot() || !driver.draw_plot()) state.SkipWithError("the plot was not drawn");
    kelvorin::plot::ExploreView view(session.settings, driver.shown_x(), driver.shown_y(), session.points);
    int key = 0;
    for (auto _ : state)
        if (!explore_frame(view, driver, key++)) state.SkipWithError("the frame was not drawn");
    driver.end_plot();
    session.plot_driver().set_presenter(nullptr);
    close(null);
    state.counters["threads"] = helpers + 1;
}

void explore_text_cells_200x60(benchmark::State& state) { explore(state, PictureMode::TextCells, 200, 60); }
void explore_sixel_1920x1080(benchmark::State& state) { explore(state, PictureMode::Sixels, 192, 54); }
void explore_kitty_1920x1080(benchmark::State& state) { explore(state, PictureMode::Kitty, 192, 54); }

}  // namespace

// The threads of the program's pool, and one.
const int kThreads = kelvorin::WorkerPool::default_helpers() + 1;
BENCHMARK(explore_text_cells_200x60)
    ->Name("explore/text_cells_200x60")
    ->ArgName("threads")
    ->Arg(kThreads)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(explore_sixel_1920x1080)
    ->Name("explore/sixel_1920x1080")
    ->ArgName("threads")
    ->Arg(kThreads)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(explore_kitty_1920x1080)
    ->Name("explore/kitty_1920x1080")
    ->ArgName("threads")
    ->Arg(kThreads)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
