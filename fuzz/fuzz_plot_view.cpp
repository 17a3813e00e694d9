// Fuzzes the plot view's keys. The input is command lines (as standard
// input would hold them), a NUL byte, then keys, one byte each, taken from
// the view's keys. The commands run; the plot is computed; each key goes to
// the view, and each new view is computed as its frame would be. The view
// only reads the settings: they must be as they were when it ends, and its
// kept commands (Enter), run as if typed, must give the view that was shown
// to within a thousandth of its width and height.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_loop.h"
#include "commands/dispatcher.h"
#include "plot/explore_view.h"
#include "session_fixture.h"

namespace {

constexpr std::string_view kDataFile = "0 1\n1 3\n2 -2\n3 8\n4 0\n";
constexpr int kViewKeys[] = {kelvorin::kKeyLeft, kelvorin::kKeyRight, kelvorin::kKeyUp, kelvorin::kKeyDown,
                             '+', '-', 'x', 'X', 'y', 'Y', '0', 't', 'r', 'm', 'i', kelvorin::kKeyTab,
                             '1', '2', '3', '4', 'p', '[', ']', '{', '}', '?', kelvorin::kKeyEscape};
// Enough keys to zoom past any depth; each may compute the plot again.
constexpr std::size_t kMostKeys = 160;

struct Ranges {
    double xmin, xmax, ymin, ymax;
};

bool close_to(double kept, double shown, double span) { return std::fabs(kept - shown) <= 1e-3 * span; }

void run_line(kelvorin::Session& session, const std::string& command) {
    std::string line = command;
    const kelvorin::SplitLine split = kelvorin::split_command_line(line.data());
    kelvorin::dispatch_command(session, line.c_str(), split.keyword.c_str(), split.argument);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvorin::fuzz::settle_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvorin;
    fuzz::clear_scratch_directory();
    fuzz::put_scratch_file("VIEW.DAT", kDataFile);
    const auto* text = reinterpret_cast<const char*>(data);
    const std::size_t split = std::string_view(text, size).find('\0');
    std::string commands(text, split == std::string_view::npos ? size : split);
    if (commands.empty()) commands = "Y=SIN(X)\n";
    const std::string_view keys =
        split == std::string_view::npos ? std::string_view() : std::string_view(text + split + 1, size - split - 1);

    std::FILE* input = fmemopen(commands.data(), commands.size(), "r");
    if (input == nullptr) return 0;
    {
        fuzz::FuzzSession fuzz(input);
        Session& session = fuzz.session;
        run_program(session, std::nullopt);
        plot::PlotDriver& driver = session.plot_driver();
        if (session.settings.plot_kind == kKindNone || !driver.prepare_plot()) {
            std::fclose(input);
            return 0;
        }
        const PlotSettings& s = session.settings;
        const double domain_min = s.domain_min, domain_max = s.domain_max;
        const bool yrange_on = s.yrange_on;
        const double yrange_min = s.yrange_min, yrange_max = s.yrange_max;
        const auto parameters = s.param_value;

        plot::ExploreView view(s, driver.shown_x(), driver.shown_y(), session.points);
        for (std::size_t k = 0; k < keys.size() && k < kMostKeys; ++k) {
            const int key = kViewKeys[static_cast<unsigned char>(keys[k]) % std::size(kViewKeys)];
            // Escape outside a trace would end the view: the keys go on past it.
            const plot::ExploreAction action = view.key(key);
            if (action.recompute) {
                if (driver.prepare_plot(view.view())) {
                    view.frame_drawn();
                } else {
                    // The last view that worked comes back, and works again.
                    view.frame_failed();
                    if (!driver.prepare_plot(view.view())) std::abort();
                    view.frame_drawn();
                }
            }
            if (const auto at = view.marker()) {
                if (!std::isfinite(at->x) || !std::isfinite(at->y)) std::abort();
            }
        }
        // The view shown: the ranges the last frame was asked for (unset
        // while the view has not moved, and then nothing is kept of them).
        const plot::PlotView last = view.view();
        const plot::ValueRange shown_x = last.x.value_or(plot::ValueRange{}), shown_y = last.y.value_or(plot::ValueRange{});
        const Ranges shown{shown_x.min, shown_x.max, shown_y.min, shown_y.max};
        const std::vector<std::string> kept = view.kept_commands();
        if (s.domain_min != domain_min || s.domain_max != domain_max || s.yrange_on != yrange_on ||
            s.yrange_min != yrange_min || s.yrange_max != yrange_max || s.param_value != parameters)
            std::abort();

        fuzz.messages.clear_log();
        for (const std::string& line : kept) {
            if (line.size() > kMaxPhysicalLine) std::abort();
            run_line(session, line);
        }
        // Every kept command is taken as it was written.
        if (!fuzz.messages.log().empty()) std::abort();
        const double width = shown.xmax - shown.xmin, height = shown.ymax - shown.ymin;
        for (const std::string& line : kept) {
            if (line.rfind("DOMAIN ", 0) == 0 &&
                (!close_to(s.domain_min, shown.xmin, width) || !close_to(s.domain_max, shown.xmax, width)))
                std::abort();
            if (line.rfind("YRANGE ", 0) == 0 &&
                (!s.yrange_on || !close_to(s.yrange_min, shown.ymin, height) ||
                 !close_to(s.yrange_max, shown.ymax, height)))
                std::abort();
        }
    }
    std::fclose(input);
    return 0;
}
