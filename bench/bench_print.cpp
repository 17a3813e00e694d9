// Printing one page: a 2000-point curve of width 6 rendered on a 1350 x 964
// page at 300 dpi and written as a PCL job into memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "printer/pcl_output.h"
#include "printer/raster_canvas.h"

namespace {

void print_page_2000_points_w6(benchmark::State& state) {
    std::vector<double> xs(2000);
    std::vector<double> ys(2000);
    for (int i = 0; i < 2000; ++i) {
        xs[static_cast<std::size_t>(i)] = 10.0 + 120.0 * i / 1999.0;
        ys[static_cast<std::size_t>(i)] = 50.0 + 40.0 * std::sin(i * 0.02) * std::cos(i * 0.0031);
    }
    kelvorin::RasterCanvas canvas;
    std::string stream;
    for (auto _ : state) {
        canvas.begin_page(1350, 964, 2);
        canvas.set_window(0, 140, 0, 100);
        canvas.set_line_width(6);
        canvas.move_to(xs[0], ys[0]);
        for (std::size_t i = 1; i < xs.size(); ++i) canvas.draw_to(xs[i], ys[i]);
        stream.clear();
        kelvorin::MemoryPort port(stream);
        kelvorin::write_pcl_page(canvas, port);
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["bytes"] = static_cast<double>(stream.size());
}

}  // namespace

BENCHMARK(print_page_2000_points_w6)->Name("print/page_2000_points_w6")->Unit(benchmark::kMillisecond);
