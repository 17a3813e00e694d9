// One F1 picture for the terminal, recorded for the terminal's size, drawn
// (the smooth renderer for images) and encoded as the presenter writes it,
// then written to /dev/null: a plot of four functions of 2000 points with
// grid, labels, legend and title, as text cells for a terminal of 200 x 60,
// and as a sixel and a kitty picture for a terminal of 1920 x 1440 pixels.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "bench_terminal_session.h"
#include "plot/live_plot.h"
#include "terminal_pictures/terminal_presenter.h"
#include "plot/graphics_screen.h"
#include "plot/plot_picture.h"
#include "render/smooth_renderer.h"

namespace {

using kelvorin::bench::four_function_plot;
using kelvorin::plot::PlotPicture;

// A terminal of columns x rows cells, cell_width x cell_height pixels each.
kelvorin::terminal_pictures::PictureTerminal fixed_terminal(int columns, int rows, int cell_width, int cell_height) {
    return {{}, {}, [] { return -1; },
            [=](int& c, int& r) { c = columns, r = rows; },
            [=](int& w, int& h) { w = columns * cell_width, h = rows * cell_height; }, {}};
}

void picture_to_dev_null(benchmark::State& state, kelvorin::terminal_pictures::PictureMode mode, int columns, int rows,
                         int cell_width, int cell_height) {
    kelvorin::bench::BenchSession bench;
    bench.run({"NUMPOINTS 2000", "DOMAIN 0,8", "Y1=SIN(3*X)", "Y2=COS(X)*2", "Y3=SIN(X)*COS(3*X)", "Y4=X/4-1",
               "GRID ON", "TITLE Four functions of 2000 points"});
    kelvorin::plot::LivePlot plot(nullptr);
    if (!plot.draw(bench.session.settings, bench.session.points)) state.SkipWithError("the plot was not drawn");
    kelvorin::terminal_pictures::TerminalPresenter presenter(fixed_terminal(columns, rows, cell_width, cell_height),
                                                    {"TERM=xterm-256color"});
    presenter.set_graphics({mode, false, cell_width, cell_height});
    presenter.set_theme(kelvorin::plot::Theme::dark);
    kelvorin::render::SmoothRenderer renderer(
        []() -> std::optional<std::string> { return std::string(KELVORIN_SOURCE_FONT_DIR "/DejaVuSans.ttf"); });
    presenter.set_smooth_renderer(&renderer);
    const int null = open("/dev/null", O_WRONLY);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = presenter.render_plot(plot.recorder(), {0, 0, columns, rows});
        bytes = text.size();
        if (write(null, text.data(), text.size()) < 0) state.SkipWithError("write failed");
    }
    close(null);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void smooth_render_1920x1440(benchmark::State& state) {
    const PlotPicture plot = four_function_plot();
    kelvorin::render::SmoothRenderer renderer(
        []() -> std::optional<std::string> { return std::string(KELVORIN_SOURCE_FONT_DIR "/DejaVuSans.ttf"); });
    for (auto _ : state) benchmark::DoNotOptimize(renderer.render_rgb(plot, 1920, 1440));
}

void text_cells_200x60(benchmark::State& state) {
    picture_to_dev_null(state, kelvorin::terminal_pictures::PictureMode::TextCells, 200, 60, 10, 20);
}
void sixel_1920x1440(benchmark::State& state) {
    picture_to_dev_null(state, kelvorin::terminal_pictures::PictureMode::Sixels, 192, 72, 10, 20);
}
void kitty_1920x1440(benchmark::State& state) {
    picture_to_dev_null(state, kelvorin::terminal_pictures::PictureMode::Kitty, 192, 72, 10, 20);
}

}  // namespace

// Wall-clock time: what the user waits for, however many threads the
// libraries use meanwhile.
BENCHMARK(smooth_render_1920x1440)
    ->Name("terminal/smooth_render_only_1920x1440")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(text_cells_200x60)->Name("terminal/text_cells_200x60")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sixel_1920x1440)->Name("terminal/sixel_1920x1440")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(kitty_1920x1440)->Name("terminal/kitty_1920x1440")->Unit(benchmark::kMillisecond)->UseRealTime();
