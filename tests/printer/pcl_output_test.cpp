// The PCL job: header and rows byte for byte, devices and their failures,
// and whole pages read back by the PCL reader and the viewer tool.
#include "printer/pcl_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/messages.h"
#include "printer/pcl_reader.h"
#include "printer/soft_font.h"
#include "printer_test_support.h"
#include "support/scratch_files.h"

namespace kelvorin {
namespace {

// Every PCL command in the expected streams below starts with this escape byte.
const std::string kEsc = "\x1b";

// Renders the page into a string through a MemoryPort; a failed write marks the test failed but
// the bytes written so far are still returned.
std::string job(const RasterCanvas& canvas) {
    std::string bytes;
    MemoryPort port(bytes);
    EXPECT_TRUE(write_pcl_page(canvas, port));
    return bytes;
}

using test_support::read_file;

// A launcher that records the command and keeps the stream in memory.
class FakeLauncher : public SpoolerLauncher {
public:
    // Setting can_start to false makes start return nullptr, as a spooler that cannot run; the
    // argv is recorded either way.
    bool can_start = true;
    std::vector<std::vector<std::string>> started;
    std::string stream;
    std::unique_ptr<PrinterPort> start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        if (!can_start) return nullptr;
        return std::make_unique<MemoryPort>(stream);
    }
};

// A scratch directory of the test's own.
struct TempDir : test_support::ScratchDirectory {
    TempDir() : ScratchDirectory("printer") {}
};

// The position is centred on an 8 by 10 inch area in device dots, truncated, then given in 300ths.
// For 1185 by 846 at 150 dpi: (1200 - 1185) / 2 = 7 dots, so 14; (1500 - 846) / 2 = 327 dots, so
// 654. For 1200 by 857 at 300 dpi: (3000 - 857) / 2 = 1071.
TEST(PclOutput, HeaderCentresThePictureInThreeHundredthsOfAnInch) {
    struct Case {
        int width, height, code;
        std::string header;
    } cases[] = {
        {1350, 964, 2, kEsc + "E" + kEsc + "*t300R" + kEsc + "*p525X" + kEsc + "*p1018Y" + kEsc + "*r1A"},
        {1185, 846, 1, kEsc + "E" + kEsc + "*t150R" + kEsc + "*p14X" + kEsc + "*p654Y" + kEsc + "*r1A"},
        {1200, 857, 7, kEsc + "E" + kEsc + "*t300R" + kEsc + "*p600X" + kEsc + "*p1071Y" + kEsc + "*r1A"},
        // Wider than the 8-inch area: the picture starts at the edge.
        {2500, 10, 2, kEsc + "E" + kEsc + "*t300R" + kEsc + "*p0X" + kEsc + "*p1495Y" + kEsc + "*r1A"},
    };
    for (const auto& c : cases) {
        RasterCanvas canvas;
        ASSERT_TRUE(canvas.begin_page(c.width, c.height, c.code));
        EXPECT_EQ(job(canvas).substr(0, c.header.size()), c.header) << c.width;
    }
}

// With 16 by 3 at 150 dpi the origin is (1200 - 16) / 2 = 592 and (1500 - 3) / 2 = 748 dots, sent
// as 1184 and 1496; each blank row is a zero-length transfer, then end of raster, form feed and
// reset.
TEST(PclOutput, BlankPageIsHeaderEmptyTransfersAndTrailer) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(16, 3, 1));
    const std::string expected = kEsc + "E" + kEsc + "*t150R" + kEsc + "*p1184X" + kEsc + "*p1496Y" + kEsc +
                                 "*r1A" + kEsc + "*b0W" + kEsc + "*b0W" + kEsc + "*b0W" + kEsc + "*rB" + "\x0c" +
                                 kEsc + "E";
    EXPECT_EQ(job(canvas), expected);
}

TEST(PclOutput, RowsDropOnlyTrailingZeroBytes) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(24, 3, 2));
    canvas.plot_dot(0, 0);     // only column 0
    canvas.plot_dot(23, 1);    // last byte set: all three bytes, leading zeros too
    // Column 10 is bit 0x80 >> 2 = 0x20 of byte 1, so this row sends two bytes.
    canvas.plot_dot(10, 2);
    const std::string bytes = job(canvas);
    const std::string rows = kEsc + "*b1W" + "\x80" + kEsc + "*b3W" + std::string(2, '\0') + "\x01" + kEsc +
                             "*b2W" + std::string(1, '\0') + "\x20" + kEsc + "*rB";
    EXPECT_NE(bytes.find(rows), std::string::npos);
}

TEST(PclOutput, FileDeviceGetsTheJobAndBadDevicesAreReported) {
    TempDir dir;
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(100, 20, 2));
    canvas.fill_rect(3, 3, 90, 10);
    MessageLog messages;
    FakeLauncher launcher;

    const std::string missing = dir.file("no-such-dir/page.pcl");
    // A path whose directory does not exist fails with a message and leaves no file behind.
    EXPECT_FALSE(send_page(canvas, missing, messages, launcher));
    EXPECT_EQ(messages.last(), "Cannot open printer: " + missing);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // The session goes on: the next print to a good name works.
    const std::string path = dir.file("page.pcl");
    // Clearing the log first lets the empty check show that the good print added no message.
    messages.clear_log();
    EXPECT_TRUE(send_page(canvas, path, messages, launcher));
    EXPECT_TRUE(messages.log().empty());
    EXPECT_EQ(read_file(path), job(canvas));
    // A file name never starts the spooler.
    EXPECT_TRUE(launcher.started.empty());

    // Where present, /dev/full opens but refuses data, so the failure is reported as a write error
    // rather than an open error.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(send_page(canvas, "/dev/full", messages, launcher));
        EXPECT_EQ(messages.last(), "Error writing to printer: /dev/full");
    }
}

TEST(PclOutput, PrinterNamesGoToTheSpoolerAsRawData) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(64, 8, 1));
    canvas.fill_rect(0, 0, 63, 7);
    MessageLog messages;
    // Device names are matched without regard to case, and each one starts lp with raw output.
    for (const char* name : {"PRN", "prn", "LPT1", "Lpt2", "lpt3"}) {
        FakeLauncher launcher;
        EXPECT_TRUE(send_page(canvas, name, messages, launcher)) << name;
        ASSERT_EQ(launcher.started.size(), 1u) << name;
        EXPECT_EQ(launcher.started[0], (std::vector<std::string>{"lp", "-o", "raw"}));
        EXPECT_EQ(launcher.stream, job(canvas));
    }
    // Only the exact names count: a higher number, an extension, a bare LPT or an empty name are
    // not spooler devices.
    for (const char* name : {"LPT4", "PRN.PCL", "LPT", ""}) EXPECT_FALSE(is_spooler_device(name)) << name;

    FakeLauncher broken;
    broken.can_start = false;
    // A spooler that cannot start is reported like a file that cannot be opened.
    EXPECT_FALSE(send_page(canvas, "PRN", messages, broken));
    EXPECT_EQ(messages.last(), "Cannot open printer: PRN");
}

TEST(PclOutput, RealProcessesThroughThePipe) {
    ProcessSpoolerLauncher launcher;
    // A program that cannot be run gives nullptr at start, not a port that fails later.
    EXPECT_EQ(launcher.start({"kelvorin-no-such-spooler-program"}), nullptr);
    auto cat = launcher.start({"cat"});
    ASSERT_NE(cat, nullptr);
    EXPECT_TRUE(cat->write("abc", 3));
    // Whether finish succeeds follows the child's exit: cat succeeds here, while false below makes
    // it fail.
    EXPECT_TRUE(cat->finish());
    // A spooler that fails is a failed print, not a success.
    auto failing = launcher.start({"false"});
    ASSERT_NE(failing, nullptr);
    failing->write("abc", 3);
    EXPECT_FALSE(failing->finish());
    // A spooler that goes away while we write gives an error, not SIGPIPE.
    auto gone = launcher.start({"true"});
    ASSERT_NE(gone, nullptr);
    // Eight writes of 1 MiB to a child that reads nothing and exits; the check passes whether the
    // failure shows at a write or at finish, and the test process has to survive it.
    const std::string big(1 << 20, 'x');
    bool all_written = true;
    for (int i = 0; i < 8 && all_written; ++i) all_written = gone->write(big.data(), big.size());
    EXPECT_FALSE(all_written && gone->finish());
}

TEST(PclOutput, FailedPageIsReportedNotSent) {
    RasterCanvas canvas;
    // The page fails for needing too many bands, and send_page then reports that failure without
    // starting the spooler.
    EXPECT_FALSE(canvas.begin_page(32767, 300, 2));
    MessageLog messages;
    FakeLauncher launcher;
    EXPECT_FALSE(send_page(canvas, "PRN", messages, launcher));
    EXPECT_EQ(messages.last(), "Too many memory segments required");
    EXPECT_TRUE(launcher.started.empty());
}

// A printed plot: thick curve, axes and text with the bundled fonts.
RasterCanvas printed_plot() {
    RasterCanvas canvas;
    EXPECT_TRUE(canvas.begin_page(1350, 964, 2));
    // Window units: x from 0 to 140 and y from 0 to 100, mapped onto the whole page.
    canvas.set_window(0, 140, 0, 100);
    canvas.set_line_width(3);
    canvas.move_to(10, 10);
    canvas.draw_to(130, 10);
    canvas.move_to(10, 10);
    canvas.draw_to(10, 90);
    canvas.set_line_width(6);
    canvas.move_to(10, 50);
    // 400 steps of 0.3 units run the curve from x 10 to 130 around y 50 with amplitude 35.
    for (int i = 1; i <= 400; ++i) canvas.draw_to(10 + i * 0.3, 50 + 35 * std::sin(i * 0.05));
    SoftFontSet fonts;
    MessageLog messages;
    const std::string font_file = std::string(KELVORIN_TEST_SOURCE_DIR) + "/fonts/KELVORIN.LJF";
    // The opener ignores the name it is given and always opens the bundled soft-font file.
    const double height = fonts.select_text_size(100.0 / 24.0, canvas,
                                                 [&](const std::string&) { return open_font_file_plain(font_file); },
                                                 messages);
    EXPECT_GT(height, 0.0);
    // Subtracting half the text width centres the label on x = 70.
    canvas.move_to(70 - fonts.text_width("Y=SIN(X) 0.5", canvas, false) / 2, 95);
    fonts.draw_text("Y=SIN(X) 0.5", canvas, false);
    canvas.move_to(-3, 5);  // text starting left of the page
    fonts.draw_text("-1.25", canvas, false);
    EXPECT_FALSE(canvas.failed());
    return canvas;
}

TEST(PclRoundTrip, PrintedPageReadsBackDotForDot) {
    const RasterCanvas canvas = printed_plot();
    const PclDocument doc = read_pcl(job(canvas));
    EXPECT_FALSE(doc.damaged);
    ASSERT_EQ(doc.pages.size(), 1u);
    const PclPage& page = doc.pages[0];
    EXPECT_EQ(page.dpi, 300);
    // The same origin as the 1350 by 964 header case: 525 and 1018 at 300 dpi.
    EXPECT_EQ(page.left_dots, 525);
    EXPECT_EQ(page.top_dots, 1018);
    ASSERT_EQ(page.rows.size(), 964u);
    int differences = 0;
    for (int r = 0; r < 964; ++r) {
        const std::uint8_t* row = canvas.row_address(r);
        for (int c = 0; c < 1350; ++c) {
            // Canvas bits are read most significant first: column c is bit 0x80 >> (c mod 8) of
            // byte c / 8.
            differences += page.dot(c, r) != ((row[c / 8] & (0x80 >> (c % 8))) != 0);
        }
    }
    EXPECT_EQ(differences, 0);
    // Requiring many black dots keeps a blank page from passing the comparison trivially.
    EXPECT_GT(test::black_dots(canvas), 5000);
}

TEST(PclReader, DamagedStreamsNeverReadPastTheData) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(40, 6, 1));
    canvas.fill_rect(0, 0, 39, 5);
    const std::string bytes = job(canvas);
    // Every prefix of the job, from empty to complete, is read back; none may give more than one
    // page or more than the six rows drawn.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const PclDocument doc = read_pcl(std::string_view(bytes).substr(0, n));
        ASSERT_LE(doc.pages.size(), 1u);
        if (!doc.pages.empty()) {
            EXPECT_LE(doc.pages[0].rows.size(), 6u);
        }
    }
    // Half a job is flagged as damaged.
    const PclDocument cut = read_pcl(bytes.substr(0, bytes.size() / 2));
    EXPECT_TRUE(cut.damaged);
    // Junk streams: an enormous transfer count, a negative position, a zero resolution, a lone
    // escape byte, and parameters joined in one sequence.
    for (const std::string& junk : {std::string("\x1b*b999999999999W\x01"), std::string("\x1b*p-99999X\x1b*r1A"),
                                    std::string("\x1b*t0R\x1b*b2W\xff\xff\x0c"), std::string("\x1b"),
                                    std::string("\x1b*p10x20y30Y\x1b*r1A\x1b*b1W\x80\x0c")}) {
        const PclDocument doc = read_pcl(junk);
        for (const auto& page : doc.pages) EXPECT_LE(page.rows.size(), 1u);
    }
    // Combined sequences: ESC *p10x20y30Y sets X 10, then Y 20 and Y 30.
    const PclDocument combined = read_pcl("\x1b*p300x600Y\x1b*r1A\x1b*b1W\x80\x0c");
    ASSERT_EQ(combined.pages.size(), 1u);
    // The lower-case x sets the left margin and the closing upper-case Y sets the top.
    EXPECT_EQ(combined.pages[0].left_dots, 300);
    EXPECT_EQ(combined.pages[0].top_dots, 600);
}

TEST(PclViewer, WritesEachPageAsAOneBitPng) {
    const std::string tool = std::string(KELVORIN_TEST_BINARY_DIR) + "/kelvorin-pclview";
    // The viewer is an optional build product, so the test is skipped rather than failed without
    // it.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kelvorin-pclview not built";
    TempDir dir;
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(1185, 846, 1));
    // One filled row keeps the page from being blank.
    canvas.fill_rect(0, 0, 1184, 0);
    const std::string one = job(canvas);
    {
        std::ofstream out(dir.file("two.pcl"), std::ios::binary);
        // Two jobs back to back must give two pages, named page-1 and page-2 through the %d in the
        // output pattern.
        out << one << one;
    }
    const std::string command = tool + " " + dir.file("two.pcl") + " " + dir.file("page-%d.png");
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"page-1.png", "page-2.png"}) {
        const std::string png = read_file(dir.file(name));
        // 33 bytes is the 8-byte signature plus the whole IHDR chunk: length, type, 13 data bytes
        // and CRC.
        ASSERT_GT(png.size(), 33u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // IHDR: the 8 x 10 inch area at 150 dpi, one bit a dot.
        const auto u32 = [&](std::size_t at) {
            // PNG integers are big-endian, so the first byte is the most significant.
            return static_cast<unsigned>(static_cast<unsigned char>(png[at]) << 24 |
                                         static_cast<unsigned char>(png[at + 1]) << 16 |
                                         static_cast<unsigned char>(png[at + 2]) << 8 |
                                         static_cast<unsigned char>(png[at + 3]));
        };
        // IHDR data starts at offset 16 with width, then height at 20 and bit depth at 24.
        EXPECT_EQ(u32(16), 1200u);
        EXPECT_EQ(u32(20), 1500u);
        EXPECT_EQ(png[24], 1);
    }
    {
        std::ofstream out(dir.file("cut.pcl"), std::ios::binary);
        out << one.substr(0, 100);
    }
    const std::string damaged = tool + " " + dir.file("cut.pcl") + " " + dir.file("cut.png") + " 2>/dev/null";
    // A job cut to 100 bytes still exits with status 0.
    EXPECT_EQ(std::system(damaged.c_str()), 0);
    const std::string garbage = tool + " " + dir.file("cut.png") + " " + dir.file("x.png") + " 2>/dev/null";
    // A PNG given as input is not PCL, and the tool exits non-zero.
    EXPECT_NE(std::system(garbage.c_str()), 0);
}

}  // namespace
}  // namespace kelvorin
