// A picture drawn in bands side by side must have exactly the pixels of the
// same picture drawn whole, also on surfaces kept from earlier pictures,
// and the worker pool that shares out the bands must run every part once,
// also after an exception. A PNG drawn a band at a time must hold every row
// as the band that owns it drew it.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include "core/worker_pool.h"
#include "plot/plot_session.h"
#include "render/picture_deflate.h"
#include "render/picture_files.h"
#include "render/smooth_renderer.h"

namespace kelvorin::render {
namespace {

const std::string kFontPath = std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/" + kSmoothFontFile;

// Where two pictures first differ, and in how many bytes.
::testing::AssertionResult same_pixels(const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& banded,
                                       int width) {
    if (whole.size() != banded.size())
        return ::testing::AssertionFailure() << "sizes " << whole.size() << " and " << banded.size();
    std::size_t differing = 0, first = 0;
    for (std::size_t i = whole.size(); i-- > 0;)
        if (whole[i] != banded[i]) ++differing, first = i;
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::size_t pixel = first / 3;
    return ::testing::AssertionFailure() << differing << " bytes differ, the first at column "
                                         << pixel % static_cast<std::size_t>(width) << " row "
                                         << pixel / static_cast<std::size_t>(width);
}

// Plots with curves, text, grid and ticks crossing every band edge, curves
// running out of the window and back, and a picture of wild points.
std::vector<plot::PlotPicture> pictures() {
    std::vector<plot::PlotPicture> out;
    for (const std::vector<const char*>& lines :
         std::vector<std::vector<const char*>>{
             {"NUMPOINTS 2000", "Y1=SIN(3*X)*12", "Y2=COS(X)*10", "Y3=X", "Y4=SIN(40*X)*14", "TITLE Bands of rows",
              "GRID ON", "PLOT"},
             {"Y1=TAN(X)", "Y2=1/X", "DOMAIN -7,7", "LABEL ON", "PLOT"},
             {"R = 2*SIN(5*A)", "DOMAIN 0,2*PI", "NUMPOINTS 1000", "COMMONSCALE ON", "GRID ON", "PLOT"}}) {
        plot_test::PlotSession p;
        for (const char* line : lines) p.run({line});
        out.push_back(p.driver().picture());
    }
    plot::PlotPicture wild;
    wild.set_color(2);
    wild.move_to(10, 50);
    wild.line_to(std::nan(""), 50);
    wild.line_to(1e300, -1e300);
    wild.line_to(70, 20);
    wild.line_to(std::numeric_limits<double>::infinity(), 20);
    wild.move_to(70, 1e300);
    wild.line_to(71, -1e300);
    wild.move_to(-50, -20);
    wild.line_to(200, 130);
    out.push_back(wild);
    return out;
}

TEST(BandedRender, BandsDrawnSideBySideHaveThePixelsOfTheWholePicture) {
    const std::vector<plot::PlotPicture> plots = pictures();
    ASSERT_GT(plots[0].texts().size(), 0u);
    WorkerPool two(1), four(3);
    SmoothRenderer whole([] { return std::optional<std::string>(kFontPath); });
    for (WorkerPool* pool : {&two, &four}) {
        SmoothRenderer banded([] { return std::optional<std::string>(kFontPath); });
        banded.set_workers(pool);
        std::vector<std::uint8_t> kept;  // reused from picture to picture, as in a session
        for (const auto& [width, height] : {std::pair{1410, 1057}, std::pair{1920, 1440}, std::pair{640, 480},
                                            std::pair{333, 97}, std::pair{700, 3001}, std::pair{50, 40},
                                            std::pair{1413, 1060}, std::pair{1280, 960}, std::pair{2560, 1400},
                                            std::pair{1000, 751}, std::pair{1920, 1080}, std::pair{820, 615}}) {
            for (std::size_t k = 0; k < plots.size(); ++k) {
                const std::vector<std::uint8_t> reference = whole.render_rgb(plots[k], width, height);
                ASSERT_TRUE(banded.render_rgb_into(plots[k], width, height, kept));
                EXPECT_TRUE(same_pixels(reference, kept, width))
                    << "plot " << k << " at " << width << "x" << height << " on " << pool->threads() << " threads";
            }
        }
    }
}

// The PNG's rows, decoded, and the rows each of its bands draws on a
// surface of its own, taken from the band that owns them: the top row a
// band draws again only for the deflater to compare with must never take
// the place of the row the band before wrote. At 3000 x 3000 the second
// plot below redraws a band's top row a shade apart from the row written
// before it while the band's next row equals the redrawn one.
TEST(BandedPng, EveryRowIsTheOneItsBandDrew) {
    plot_test::PlotSession two_plots;
    for (const char* line : {"NUMPOINTS 2000", "Y1=SIN(3*X)*12", "Y2=COS(X)*10", "Y3=X", "Y4=SIN(40*X)*14",
                             "TITLE Bands of rows", "GRID ON", "PLOT", "Y1=TAN(X)", "Y2=1/X", "Y3=", "Y4=",
                             "DOMAIN -7,7", "PLOT"})
        two_plots.run({line});
    std::vector<plot::PlotPicture> plots = pictures();
    plots.push_back(two_plots.driver().picture());
    SmoothRenderer renderer([] { return std::optional<std::string>(kFontPath); });
    for (const auto& [width, height] : {std::pair{3000, 3000}, std::pair{777, 2001}}) {
        const std::vector<RowBand> bands = png_row_bands(width, height);
        ASSERT_GT(bands.size(), 1u);
        for (std::size_t k = 0; k < plots.size(); ++k) {
            char* bytes = nullptr;
            std::size_t size = 0;
            std::FILE* memory = open_memstream(&bytes, &size);
            ASSERT_NE(memory, nullptr);
            const bool written = write_smooth_picture(renderer, plots[k], plot::PictureFormat::png, width, height, memory);
            std::fclose(memory);
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            const bool read = written && png_image_begin_read_from_memory(&image, bytes, size);
            image.format = PNG_FORMAT_RGB;
            std::vector<std::uint8_t> decoded(read ? PNG_IMAGE_SIZE(image) : 0);
            const bool finished = read && png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr);
            std::free(bytes);
            ASSERT_TRUE(finished) << "plot " << k << " at " << width << "x" << height;

            const std::shared_ptr<const PreparedPicture> prepared = renderer.prepare(plots[k], width, height);
            const std::size_t row_bytes = 3 * static_cast<std::size_t>(width);
            std::vector<std::uint8_t> expected(row_bytes * static_cast<std::size_t>(height));
            for (std::size_t b = 0; b < bands.size(); ++b) {
                const RowBand band = bands[b];
                cairo_surface_t* surface = create_picture_surface(width, band.end - band.first, false);
                cairo_t* cr = cairo_create(surface);
                cairo_translate(cr, 0, -band.first);
                renderer.draw_rows(cr, *prepared, band.first, band.end);
                cairo_destroy(cr);
                cairo_surface_flush(surface);
                const int own = b > 0 ? 1 : 0;  // the rows the band writes start below its redrawn top row
                const int rows = band.end - band.first - own;
                cairo_rows_to_rgb(cairo_image_surface_get_data(surface) + own * cairo_image_surface_get_stride(surface),
                                  cairo_image_surface_get_stride(surface), width, rows,
                                  expected.data() + static_cast<std::size_t>(band.first + own) * row_bytes,
                                  static_cast<std::size_t>(rows) * row_bytes);
                cairo_surface_destroy(surface);
            }
            EXPECT_TRUE(same_pixels(expected, decoded, width)) << "plot " << k << " at " << width << "x" << height;
        }
    }
}

TEST(BandedRender, RefusedSizesLeaveNothing) {
    WorkerPool pool(1);
    SmoothRenderer banded([] { return std::optional<std::string>(kFontPath); });
    banded.set_workers(&pool);
    std::vector<std::uint8_t> rgb(30, 7);
    EXPECT_FALSE(banded.render_rgb_into(pictures()[0], 0, 480, rgb));
    EXPECT_TRUE(rgb.empty());
}

TEST(WorkerPool, EveryPartRunsOnceAndFailuresComeBackToTheCaller) {
    for (const int helpers : {0, 1, 3}) {
        WorkerPool pool(helpers);
        EXPECT_EQ(pool.threads(), helpers + 1);
        for (const int parts : {0, 1, 2, 7, 64}) {
            std::vector<int> runs(static_cast<std::size_t>(parts), 0);
            pool.run(parts, [&](int part) { ++runs[static_cast<std::size_t>(part)]; });
            EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(parts), 1)) << helpers << " helpers";
        }
        std::vector<int> runs(5, 0);
        EXPECT_THROW(pool.run(5,
                              [&](int part) {
                                  ++runs[static_cast<std::size_t>(part)];
                                  if (part == 2) throw std::runtime_error("part 2");
                              }),
                     std::runtime_error);
        EXPECT_EQ(runs, std::vector<int>(5, 1)) << "the other parts still ran";
        int after = 0;
        pool.run(3, [&](int) { ++after; });
        EXPECT_EQ(after, 3) << "the pool works on after a failure";
    }
}

// An interrupt sent to the program must reach the session's thread, never
// a helper (which could take it while the session holds it back); a fault
// still reaches the helper that causes it.
TEST(WorkerPool, HelpersTakeNoSignalsSentToTheProcess) {
    WorkerPool pool(1);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> helper_parts{0};
    std::atomic<bool> interrupts_blocked{true}, faults_open{true};
    pool.run(2, [&](int) {
        if (std::this_thread::get_id() == caller) {
            // Held until the helper has taken the other part, however busy the machine.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (helper_parts == 0 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
            return;
        }
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        if (!(sigismember(&mask, SIGINT) && sigismember(&mask, SIGWINCH) && sigismember(&mask, SIGTERM)))
            interrupts_blocked = false;
        if (sigismember(&mask, SIGSEGV)) faults_open = false;
        ++helper_parts;
    });
    ASSERT_GT(helper_parts, 0);
    EXPECT_TRUE(interrupts_blocked);
    EXPECT_TRUE(faults_open);
    sigset_t mine;
    pthread_sigmask(SIG_BLOCK, nullptr, &mine);
    EXPECT_FALSE(sigismember(&mine, SIGINT)) << "the caller's mask is left as it was";
}

}  // namespace
}  // namespace kelvorin::render
