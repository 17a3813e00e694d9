// The plot view's trace keys leave the plot where it is: in the real
// program, frames decoded back as the terminal would show them (sixel and
// kitty pictures from a pseudo-terminal that answers as such a terminal,
// text cells from a tmux pane) are compared with the frame before the trace
// began, after every key. Only the trace marker (bright white) and the
// status line may change; the picture's place and size, its axes, curves,
// labels and title may not move by a pixel or a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "program/pane_cells.h"
#include "program/pictures_on_pty.h"
#include "program/tmux_pane.h"
#include "support/scratch_files.h"
#include "support/terminal_picture_frames.h"

namespace {

using kelvorin::test_support::DecodedPicture;
using kelvorin::test_support::PtyProgram;
using kelvorin::test_support::PtySize;
using kelvorin::test_support::ScratchDirectory;

// Four curves that cross, a title in yellow: nothing in the picture is grey
// but the marker, which is bright white.
const char* const kPlotLines[] = {"TITLE Trace", "CTITLE 14",       "Y1=SIN(X)", "Y2=COS(X)",
                                  "Y3=SIN(2*X)/2", "Y4=X/8-0.5", "DOMAIN 0,8"};

struct TraceKey {
    const char* name;
    const char* bytes;      // as the terminal sends it (keypad in application mode)
    const char* tmux_name;  // as tmux send-keys names it
};
// Every key that moves or ends the trace; each one moves the marker, so each
// draws a frame.
const TraceKey kTraceKeys[] = {
    {"t", "t", "t"},          {"Right", "\x1bOC", "Right"}, {"Right", "\x1bOC", "Right"}, {"Left", "\x1bOD", "Left"},
    {"r", "r", "r"},          {"m", "m", "m"},              {"i", "i", "i"},              {"Tab", "\t", "Tab"},
    {"3", "3", "3"},          {"4", "4", "4"},              {"1", "1", "1"},              {"2", "2", "2"},
    {"Escape", "\x1b", "Escape"},
};

bool greyish(const std::uint8_t* p) {
    const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
    return high >= 48 && high - low <= 40;
}

// Counts the pixels that differ between two frames of one size away from
// the marker: a pixel is excused when a grey pixel of either frame lies
// within 3 pixels of it. The grey pixels of both frames are counted too.
struct FrameDifference {
    long moved = 0;  // differing pixels away from any marker
    long grey = 0;
};

FrameDifference compare_frames(const DecodedPicture& a, const DecodedPicture& b) {
    FrameDifference result;
    const int w = a.width, h = a.height;
    std::vector<std::uint8_t> marker(static_cast<std::size_t>(w) * h, 0);
    constexpr int kReach = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!greyish(a.pixel(x, y)) && !greyish(b.pixel(x, y))) continue;
            ++result.grey;
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h) marker[static_cast<std::size_t>(ny) * w + nx] = 1;
                }
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *p = a.pixel(x, y), *q = b.pixel(x, y);
            if ((p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) && !marker[static_cast<std::size_t>(y) * w + x])
                ++result.moved;
        }
    return result;
}

long grey_pixels(const DecodedPicture& picture) {
    long count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) count += greyish(picture.pixel(x, y));
    return count;
}

// Pixels of a curve's colour: strongly green, red, blue or cyan.
long coloured_pixels(const DecodedPicture& picture) {
    long count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            if (high >= 100 && high - low >= 80) ++count;
        }
    return count;
}

struct ImageTerminal {
    const char* what;
    PtySize size;
    // The answer to the program's questions, as such a terminal gives it.
    const char* answer;
    DecodedPicture::Kind kind;
};

void PrintTo(const ImageTerminal& terminal, std::ostream* out) { *out << terminal.what; }

class TraceFramesInImages : public ::testing::TestWithParam<ImageTerminal> {};

TEST_P(TraceFramesInImages, TraceKeysMoveOnlyTheMarker) {
    const ImageTerminal& terminal = GetParam();
    const ScratchDirectory scratch("trace-frames");
    DecodedPicture first;
    const std::unique_ptr<PtyProgram> started =
        kelvorin::test_support::plot_on_pty(scratch.path, terminal.size, {"--no-live"},
                                            {std::begin(kPlotLines), std::end(kPlotLines)}, terminal.answer, first);
    ASSERT_TRUE(started);
    PtyProgram& program = *started;
    ASSERT_EQ(first.kind, terminal.kind);
    ASSERT_GT(coloured_pixels(first), first.width * 2) << "the first frame shows no curves";
    std::size_t from = program.output.size();
    DecodedPicture previous = first;
    for (const TraceKey& key : kTraceKeys) {
        SCOPED_TRACE(key.name);
        from = program.output.size();
        program.type(key.bytes);
        DecodedPicture frame;
        ASSERT_TRUE(kelvorin::test_support::wait_for_picture(program, from, frame)) << "no frame after the key";
        program.settle(150);
        ASSERT_EQ(frame.kind, first.kind);
        // The same place and size as before the trace began...
        EXPECT_EQ(frame.row, first.row);
        EXPECT_EQ(frame.column, first.column);
        ASSERT_EQ(frame.width, first.width);
        ASSERT_EQ(frame.height, first.height);
        // ... and the same pixels, but for the marker, which every key moves.
        const FrameDifference since_first = compare_frames(first, frame);
        EXPECT_EQ(since_first.moved, 0) << "pixels changed away from the marker since the first frame";
        EXPECT_LT(since_first.grey, static_cast<long>(first.width) * first.height / 100);
        const FrameDifference since_previous = compare_frames(previous, frame);
        EXPECT_EQ(since_previous.moved, 0) << "pixels changed away from the marker since the last frame";
        if (std::string(key.name) != "Escape") {
            EXPECT_GT(grey_pixels(frame), 0) << "no marker";
        }
        previous = std::move(frame);
        // One key that moved the plot is enough to show: the rest would repeat it.
        if (HasFailure()) break;
    }
    // Escape ended the trace: the frame is the first one again.
    EXPECT_TRUE(previous.rgb == first.rgb);
    program.type("\x1b");  // leaves the plot
    ASSERT_TRUE(program.wait_for("F5=Run example", from));
    program.settle();
    program.type("\x1b");  // ends the program
    EXPECT_EQ(program.wait_end(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TraceFramesInImages,
    ::testing::Values(
        ImageTerminal{"sixel 88x42 of 10x20", {88, 42, 880, 840}, "\x1b[?62;4c", DecodedPicture::Kind::sixel},
        ImageTerminal{"sixel 140x45 of 8x16", {140, 45, 1120, 720}, "\x1b[?62;4c", DecodedPicture::Kind::sixel},
        ImageTerminal{"kitty 100x30 of 9x18", {100, 30, 900, 540}, "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
                      DecodedPicture::Kind::kitty},
        ImageTerminal{"kitty 80x25 of 12x24", {80, 25, 960, 600}, "\x1b_Gi=31;OK\x1b\\\x1b[?62c",
                      DecodedPicture::Kind::kitty}),
    [](const ::testing::TestParamInfo<ImageTerminal>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// Text cells: a tmux pane without passthrough, read back with colours. The
// marker's cells are bright white (SGR 97); every other cell but the status
// line's must stay as it was.
using kelvorin::test_support::PaneCells;
using kelvorin::test_support::TmuxPane;

// The cells that differ between two captures of the picture's rows (all
// but the last) and lie more than a cell away from any marker cell.
int cells_moved(const PaneCells& a, const PaneCells& b, int rows) {
    const auto cell = [](const PaneCells& s, int r, int c) {
        kelvorin::test_support::PaneCell blank;
        if (r < 0 || r >= static_cast<int>(s.size()) || c < 0 || c >= static_cast<int>(s[static_cast<std::size_t>(r)].size()))
            return blank;
        return s[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    };
    const auto near_marker = [&](int r, int c) {
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if (cell(a, r + dr, c + dc).sgr == 97 || cell(b, r + dr, c + dc).sgr == 97) return true;
        return false;
    };
    int moved = 0;
    for (int r = 0; r < rows - 1; ++r)
        for (int c = 0; c < 300; ++c) {
            const auto p = cell(a, r, c), q = cell(b, r, c);
            // A blank's colour is not seen.
            const bool same = p.character == q.character && (p.sgr == q.sgr || p.character == U' ');
            if (!same && !near_marker(r, c)) ++moved;
        }
    return moved;
}

int marker_cells(const PaneCells& s, int rows) {
    int count = 0;
    for (int r = 0; r < rows - 1 && r < static_cast<int>(s.size()); ++r)
        for (const auto& c : s[static_cast<std::size_t>(r)]) count += c.sgr == 97;
    return count;
}

struct CellTerminal {
    int columns, rows;
};

void PrintTo(const CellTerminal& terminal, std::ostream* out) { *out << terminal.columns << "x" << terminal.rows; }

class TraceFramesInTextCells : public ::testing::TestWithParam<CellTerminal> {};

// The capture without its last line, the status line.
std::string picture_rows(const std::string& capture) {
    std::string rows = capture;
    if (!rows.empty() && rows.back() == '\n') rows.pop_back();
    const std::size_t last = rows.rfind('\n');
    return last == std::string::npos ? std::string() : rows.substr(0, last);
}

// The pane once its picture rows have changed from those of `before` (every
// trace key moves the marker; the status line comes first and is not
// waited for) and then held still for a moment.
std::string next_screen(const TmuxPane& pane, const std::string& before) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string now = pane.capture_with_colours();
    while (picture_rows(now) == picture_rows(before) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        now = pane.capture_with_colours();
    }
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::string again = pane.capture_with_colours();
        if (again == now || std::chrono::steady_clock::now() > end) return again;
        now = again;
    }
}

TEST_P(TraceFramesInTextCells, TraceKeysMoveOnlyTheMarker) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const CellTerminal size = GetParam();
    const ScratchDirectory scratch("trace-cells");
    TmuxPane pane("trace-" + std::to_string(size.columns));
    pane.tmux("-f /dev/null new-session -d -s kt -x " + std::to_string(size.columns) + " -y " +
              std::to_string(size.rows) + " \"cd " + scratch.path.string() + " && env -u KELVORIN " +
              KELVORIN_TEST_BINARY_DIR "/kelvorin --no-live\"");
    pane.tmux("set -g allow-passthrough off");
    ASSERT_TRUE(pane.wait_for("K E L V O R I N")) << pane.capture();
    pane.keys("x");
    ASSERT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();
    for (const char* line : kPlotLines) {
        pane.keys(std::string("-l '") + line + "'");
        pane.keys("Enter");
    }
    ASSERT_TRUE(pane.wait_for("DOMAIN 0,8")) << pane.capture();
    pane.keys("F1");
    ASSERT_TRUE(pane.wait_until_gone("F5=Run example")) << pane.capture();
    std::string screen = next_screen(pane, "");
    const PaneCells first = kelvorin::test_support::parse_pane_cells(screen);
    ASSERT_NE(screen.find("Trace"), std::string::npos) << pane.capture();
    PaneCells previous = first;
    for (const TraceKey& key : kTraceKeys) {
        SCOPED_TRACE(key.name);
        pane.keys(key.tmux_name);
        screen = next_screen(pane, screen);
        const PaneCells frame = kelvorin::test_support::parse_pane_cells(screen);
        EXPECT_EQ(cells_moved(first, frame, size.rows), 0) << "cells changed away from the marker\n" << pane.capture();
        EXPECT_EQ(cells_moved(previous, frame, size.rows), 0) << pane.capture();
        if (std::string(key.name) != "Escape") {
            EXPECT_GT(marker_cells(frame, size.rows), 0) << pane.capture();
        }
        previous = frame;
        if (HasFailure()) break;
    }
    EXPECT_EQ(marker_cells(previous, size.rows), 0);
    pane.keys("Escape");
    EXPECT_TRUE(pane.wait_for("F5=Run example")) << pane.capture();
}

INSTANTIATE_TEST_SUITE_P(Sizes, TraceFramesInTextCells,
                         ::testing::Values(CellTerminal{80, 25}, CellTerminal{120, 40}),
                         [](const ::testing::TestParamInfo<CellTerminal>& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
