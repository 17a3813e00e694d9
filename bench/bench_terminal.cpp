// One F1 picture for the terminal, drawn (the smooth renderer for images)
// and encoded as the presenter writes it, then written to /dev/null: a plot of four functions of 2000 points
// with grid, labels and title, as text cells for a terminal of 200 x 60,
// and as a sixel and a kitty picture for a terminal of 1920 x 1440 pixels.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "terminal_pictures/terminal_presenter.h"
#include "plot/graphics_screen.h"
#include "plot/plot_picture.h"
#include "render/smooth_renderer.h"

namespace {

using kelvorin::plot::PicturePart;
using kelvorin::plot::PlotPicture;
using kelvorin::plot::TextAnchor;
using kelvorin::plot::TextBox;
using kelvorin::plot::TextRole;

// The drawing calls of a plot like the batch benchmark's: a grid at every
// tick, two axes with ticks and labels, a title and four curves.
PlotPicture four_function_plot() {
    PlotPicture p;
    p.set_part(PicturePart::grid);
    p.set_color(8);
    for (int i = 0; i <= 20; ++i) {
        p.move_to(30, 20 + 3 * i);
        p.line_to(120, 20 + 3 * i);
        p.move_to(30 + 4.5 * i, 20);
        p.line_to(30 + 4.5 * i, 80);
    }
    p.set_part(PicturePart::axes);
    p.set_color(3);
    p.move_to(30, 50);
    p.line_to(120, 50);
    p.move_to(30, 20);
    p.line_to(30, 80);
    for (int i = 0; i <= 10; ++i) {
        p.text(std::to_string(i), TextRole::label, TextAnchor{}, TextBox{29 + 9.0 * i, 48, 1.75, 3, 2.5, 3});
        p.text(std::to_string(i - 5), TextRole::label, TextAnchor{}, TextBox{24, 21.5 + 6.0 * i, 3.5, 3, 2.5, 3});
    }
    p.set_color(7);
    p.text("Four functions of 2000 points", TextRole::title, TextAnchor{}, TextBox{40, 98, 60, 5, 4, 5});
    p.set_part(PicturePart::curves);
    for (int k = 0; k < 4; ++k) {
        p.set_color(k + 1);
        for (int i = 0; i < 2000; ++i) {
            const double x = 30 + 90.0 * i / 1999;
            const double y = 50 + 25 * std::sin(i * 0.006 * (k + 1)) * std::cos(i * 0.0011);
            if (i == 0) p.move_to(x, y);
            else p.line_to(x, y);
        }
    }
    return p;
}

// A terminal of columns x rows cells, cell_width x cell_height pixels each.
kelvorin::terminal_pictures::PictureTerminal fixed_terminal(int columns, int rows, int cell_width, int cell_height) {
    return {{}, {}, [] { return -1; },
            [=](int& c, int& r) { c = columns, r = rows; },
            [=](int& w, int& h) { w = columns * cell_width, h = rows * cell_height; }, {}};
}

void picture_to_dev_null(benchmark::State& state, kelvorin::terminal_pictures::PictureMode mode, int columns, int rows,
                         int cell_width, int cell_height) {
    const PlotPicture plot = four_function_plot();
    const std::vector<std::uint8_t> rgb(static_cast<std::size_t>(640 * 480 * 3), 0);
    kelvorin::terminal_pictures::TerminalPresenter presenter(fixed_terminal(columns, rows, cell_width, cell_height),
                                                    {"TERM=xterm-256color"});
    presenter.set_graphics({mode, false, cell_width, cell_height});
    kelvorin::render::SmoothRenderer renderer(
        []() -> std::optional<std::string> { return std::string(KELVORIN_SOURCE_FONT_DIR "/DejaVuSans.ttf"); });
    presenter.set_smooth_renderer(
        [&renderer](const PlotPicture& picture, int width, int height, std::vector<std::uint8_t>& rgb) {
            return renderer.render_rgb_into(picture, width, height, rgb);
        });
    const int null = open("/dev/null", O_WRONLY);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = presenter.render_plot(plot, 640, 480, rgb.data(), {0, 0, columns, rows});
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
