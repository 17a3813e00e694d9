// The batch program's default picture file: the smooth PNG of a plot of
// four functions of 2000 points with grid, labels and title at 1280 x 960,
// drawn and deflated by write_smooth_picture and written to /dev/null. Each
// run loads the font afresh, as a new program does; Cairo's and FreeType's
// caches of the process stay warm between runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bench_pictures.h"
#include "plot/picture_output.h"
#include "plot/plot_picture.h"
#include "render/picture_files.h"
#include "render/smooth_renderer.h"

namespace {

using kelvorin::bench::four_function_plot;
using kelvorin::plot::PlotPicture;

void BM_PngFile(benchmark::State& state) {
    const PlotPicture plot = four_function_plot();
    std::FILE* out = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        kelvorin::render::SmoothRenderer renderer(
            []() -> std::optional<std::string> { return std::string(KELVORIN_SOURCE_FONT_DIR "/DejaVuSans.ttf"); });
        const bool written = kelvorin::render::write_smooth_picture(renderer, plot, kelvorin::plot::PictureFormat::png,
                                                                    1280, 960, out);
        if (!written) state.SkipWithError("no PNG written");
    }
    std::fclose(out);
}
BENCHMARK(BM_PngFile)->Name("png/four_functions_1280x960")->Unit(benchmark::kMillisecond);

}  // namespace
