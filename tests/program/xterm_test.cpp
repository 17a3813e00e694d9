// The console in a real xterm (sixel graphics on, xterm's own resources) on
// a virtual X display: two functions, F1, the plot's pixels in a screenshot,
// a key that pans, the trace to a root, Escape, and the terminal as it was.
// One window is wider than xterm's largest sixel image (1000 x 1000), which
// xterm would drop whole. Keys go in through the X server (XTEST); what the
// program wrote is read from xterm's log; every wait has a deadline. Skipped
// where Xvfb, xterm, xdotool or the screenshot tools are not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "program/tmux_pane.h"
#include "support/scratch_files.h"
#include "support/terminal_picture_frames.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kelvorin::test_support::read_file;
using kelvorin::test_support::run;

// Polls condition every 50 ms until it holds (true) or seconds pass (false).
bool wait_until(const std::function<bool()>& condition, double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        if (condition()) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A program started in a process group of its own, ended with the group:
// exec_program runs in the child, after its standard input went to
// /dev/null and its output to the file named (or /dev/null), and execs the
// program.
class Child {
public:
    Child() = default;
    Child(const std::function<void()>& exec_program, const std::string& output = "/dev/null") {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int null = open("/dev/null", O_RDWR);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            exec_program();
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child& operator=(Child&& other) noexcept {
        stop();
        pid_ = other.pid_;
        other.pid_ = -1;
        return *this;
    }
    pid_t pid() const { return pid_; }
    void stop() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        // Two seconds to go (an X server removes its socket and lock); then
        // the whole group is killed.
        for (int i = 0; i < 80 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* pixel(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
};

// A binary PPM (P6, 255) as xwdtopnm writes it.
Screenshot parse_ppm(const std::string& data) {
    Screenshot shot;
    std::size_t at = 0;
    const auto token = [&]() {
        while (at < data.size()) {
            if (data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
                ++at;
            } else {
                break;
            }
        }
        std::string word;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) word += data[at++];
        return word;
    };
    if (token() != "P6") return shot;
    const int width = std::atoi(token().c_str()), height = std::atoi(token().c_str()), maxval = std::atoi(token().c_str());
    ++at;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (maxval != 255 || width <= 0 || height <= 0 || data.size() < at + size) return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + size));
    return shot;
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The plot's pixels in a screenshot, within the window: the two curves'
// colours (green for Y1, blue for Y2), the trace marker's white inside the
// curves' box, and the box around both curves.
struct PlotPixels {
    long green = 0, blue = 0, white = 0;
    Rect curves{1 << 30, 1 << 30, -1, -1};
    std::vector<std::uint8_t> curve_mask;  // 1 where a curve's colour is, over the window
};

bool is_green(const std::uint8_t* p) { return p[1] >= 100 && p[1] > p[0] + 60 && p[1] > p[2] + 60; }
bool is_blue(const std::uint8_t* p) { return p[2] >= 100 && p[2] > p[0] + 60 && p[2] > p[1] + 60; }

PlotPixels plot_pixels(const Screenshot& shot, const Rect& window) {
    PlotPixels found;
    const int w = window.right - window.left, h = window.bottom - window.top;
    found.curve_mask.assign(static_cast<std::size_t>(std::max(0, w)) * static_cast<std::size_t>(std::max(0, h)), 0);
    for (int y = window.top; y < window.bottom && y < shot.height; ++y)
        for (int x = window.left; x < window.right && x < shot.width; ++x) {
            const std::uint8_t* p = shot.pixel(x, y);
            const bool green = is_green(p), blue = is_blue(p);
            if (!green && !blue) continue;
            found.green += green;
            found.blue += blue;
            found.curve_mask[static_cast<std::size_t>(y - window.top) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(x - window.left)] = 1;
            found.curves.left = std::min(found.curves.left, x);
            found.curves.top = std::min(found.curves.top, y);
            found.curves.right = std::max(found.curves.right, x + 1);
            found.curves.bottom = std::max(found.curves.bottom, y + 1);
        }
    for (int y = found.curves.top; y < found.curves.bottom; ++y)
        for (int x = found.curves.left; x < found.curves.right; ++x) {
            const std::uint8_t* p = shot.pixel(x, y);
            found.white += p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
        }
    return found;
}

// The share of curve pixels of a that are not curve pixels in b.
double curves_moved(const PlotPixels& a, const PlotPixels& b) {
    long only_a = 0, all = 0;
    for (std::size_t i = 0; i < a.curve_mask.size() && i < b.curve_mask.size(); ++i) {
        all += a.curve_mask[i];
        only_a += a.curve_mask[i] && !b.curve_mask[i];
    }
    return all == 0 ? 1.0 : static_cast<double>(only_a) / static_cast<double>(all);
}

bool tools_installed() {
    return std::system("for tool in Xvfb xterm xdotool xwd xwdtopnm; do command -v $tool || exit 1; done "
                       ">/dev/null 2>&1") == 0;
}

struct XtermWindow {
    int columns, rows;
};

void PrintTo(const XtermWindow& window, std::ostream* out) { *out << window.columns << "x" << window.rows; }

class RealXterm : public ::testing::TestWithParam<XtermWindow> {
protected:
    void SetUp() override {
        if (!tools_installed()) GTEST_SKIP() << "Xvfb, xterm, xdotool, xwd or xwdtopnm is not installed";
        scratch_ = std::make_unique<kelvorin::test_support::ScratchDirectory>("xterm");
        dir_ = scratch_->path;
        fs::create_directories(dir_ / "home");
        // One virtual display for all the windows, started with the first.
        if (display_.empty()) start_display();
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        ASSERT_TRUE(wait_until([] { return !x("xdotool getmouselocation").empty(); }, 15))
            << "the display " << display_ << " takes no connection";
    }
    void TearDown() override {
        xterm_.stop();
        // The screenshots stay for a look when the test failed.
        if (HasFailure() && scratch_) {
            for (const auto& [name, ppm] : screenshots_) {
                const fs::path file = dir_ / (name + ".ppm");
                kelvorin::test_support::write_file(file, ppm);
                run("pnmtopng '" + file.string() + "' > '" + (dir_ / (name + ".png")).string() + "' 2>/dev/null");
            }
            std::printf("screenshots kept in %s\n", dir_.c_str());
            const std::string kept = dir_.string() + "-kept";
            std::error_code ignored;
            fs::rename(dir_, kept, ignored);
        }
        scratch_.reset();
    }

    // Xvfb on a display of its own choosing (-displayfd), 1600 x 1200.
    static void start_display() {
        int fds[2];
        if (pipe(fds) != 0) return;
        xvfb_ = Child([&fds] {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
        });
        close(fds[1]);
        std::string number;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(15);
        while (number.find('\n') == std::string::npos && Clock::now() < end) {
            pollfd pfd{fds[0], POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0) continue;
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
    }

    // xterm with sixel graphics on and its own resources (HOME is the
    // scratch directory), its output logged, running the console (with
    // --no-live unless live); after it, the exit status and the tty's modes
    // go to files.
    bool start_xterm(const XtermWindow& size, bool live = false) {
        const std::string geometry = std::to_string(size.columns) + "x" + std::to_string(size.rows) + "+0+0";
        const std::string script = "cd '" + dir_.string() + "' && '" KELVORIN_TEST_BINARY_DIR "/kelvorin'" +
                                   std::string(live ? "" : " --no-live") + "; "
                                   "echo \"exit=$?\" > status.txt; stty -a > stty.txt; sleep 60";
        const std::string log_file = (dir_ / "xterm.log").string();
        const std::string display = "DISPLAY=" + display_, home = "HOME=" + (dir_ / "home").string();
        xterm_ = Child([&] {
            putenv(const_cast<char*>(display.c_str()));
            putenv(const_cast<char*>(home.c_str()));
            unsetenv("KELVORIN");
            unsetenv("TMUX");
            unsetenv("XENVIRONMENT");
            unsetenv("XAPPLRESDIR");
            execlp("xterm", "xterm", "-ti", "vt340", "-geometry", geometry.c_str(), "-l", "-lf", log_file.c_str(),
                   "-e", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        }, (dir_ / "xterm.err").string());
        // The window, once mapped, takes the keyboard.
        std::string id;
        if (!wait_until([&] {
                id = x("xdotool search --onlyvisible --pid " + std::to_string(xterm_.pid()));
                return !id.empty();
            }, 15))
            return false;
        id = id.substr(0, id.find('\n'));
        x("xdotool windowfocus " + id);
        const std::string geometry_text = x("xdotool getwindowgeometry --shell " + id);
        const auto value = [&](const std::string& name) {
            const std::size_t at = geometry_text.find(name + "=");
            return at == std::string::npos ? 0 : std::atoi(geometry_text.c_str() + at + name.size() + 1);
        };
        window_ = Rect{value("X"), value("Y"), value("X") + value("WIDTH"), value("Y") + value("HEIGHT")};
        return window_.right > window_.left;
    }

    static std::string x(const std::string& command) {
        return run("DISPLAY=" + display_ + " timeout 10 " + command + " 2>/dev/null");
    }
    std::string log() const { return read_file(dir_ / "xterm.log"); }
    bool log_holds(const std::string& text, std::size_t from, double seconds = 15) const {
        return wait_until([&] { return log().find(text, from) != std::string::npos; }, seconds);
    }
    // Until the log has not grown for quiet_ms: the program has taken what
    // was typed and drawn what it draws for it.
    bool log_settles(int quiet_ms = 300, double seconds = 15) const {
        std::size_t size = log().size();
        Clock::time_point since = Clock::now();
        return wait_until(
            [&] {
                const std::size_t now = log().size();
                if (now != size) size = now, since = Clock::now();
                return Clock::now() - since >= std::chrono::milliseconds(quiet_ms);
            },
            seconds);
    }
    // A complete sixel picture in the log after from.
    bool picture_after(std::size_t from, double seconds = 20) const {
        return wait_until(
            [&] {
                const std::string text = log();
                const std::size_t start = text.find("\x1bP", from);
                // Decoded only once the picture's end has come.
                if (start == std::string::npos || text.find("\x1b\\", start) == std::string::npos) return false;
                for (const auto& picture : kelvorin::test_support::decode_pictures(text, from))
                    if (picture.complete) return true;
                return false;
            },
            seconds);
    }
    Screenshot screenshot(const std::string& name) {
        const std::string ppm = x("sh -c 'xwd -root -silent | xwdtopnm'");
        // The last screenshot of each name is kept, for a look after a failure.
        const auto kept = std::find_if(screenshots_.begin(), screenshots_.end(),
                                       [&](const auto& shot) { return shot.first == name; });
        if (kept == screenshots_.end()) screenshots_.emplace_back(name, ppm);
        else kept->second = ppm;
        return parse_ppm(ppm);
    }
    // Screenshots until the plot's pixels in the window meet condition.
    bool plot_shows(const std::string& name, const std::function<bool(const PlotPixels&)>& condition,
                    PlotPixels& found) {
        return wait_until(
            [&] {
                found = plot_pixels(screenshot(name), window_);
                return condition(found);
            },
            15);
    }
    void key(const std::string& keys) const { x("xdotool key --delay 20 " + keys); }
    void type(const std::string& text) const { x("xdotool type --delay 10 '" + text + "'"); }

    std::unique_ptr<kelvorin::test_support::ScratchDirectory> scratch_;
    fs::path dir_;
    static void TearDownTestSuite() {
        xvfb_.stop();
        display_.clear();
    }

    static inline std::string display_;
    static inline Child xvfb_;
    Child xterm_;
    Rect window_;
    std::vector<std::pair<std::string, std::string>> screenshots_;
};

TEST_P(RealXterm, PlotsPansTracesAndGivesTheTerminalBack) {
    const XtermWindow size = GetParam();
    ASSERT_TRUE(start_xterm(size)) << "no xterm window on " << display_ << ": " << read_file(dir_ / "xterm.err");
    ASSERT_TRUE(log_holds("Press any key", 0)) << log();
    key("space");
    ASSERT_TRUE(log_holds("F5=Run example", 0)) << log();
    type("Y1=SIN(X)");
    key("Return");
    type("Y2=COS(X)");
    key("Return");
    ASSERT_TRUE(log_settles()) << "the program never stopped writing";

    // F1: the plot as a sixel picture, within xterm's largest image, and
    // its two curves on the screen, in the middle of the window.
    std::size_t from = log().size();
    key("F1");
    ASSERT_TRUE(picture_after(from)) << "no sixel picture after F1";
    for (const auto& picture : kelvorin::test_support::decode_pictures(log(), from)) {
        EXPECT_LE(picture.width, 1000);
        EXPECT_LE(picture.height, 1000);
    }
    PlotPixels plot;
    ASSERT_TRUE(plot_shows("plot", [](const PlotPixels& p) { return p.green > 300 && p.blue > 300; }, plot))
        << "the curves did not show: green " << plot.green << ", blue " << plot.blue;
    const int window_middle = (window_.left + window_.right) / 2;
    EXPECT_NEAR((plot.curves.left + plot.curves.right) / 2, window_middle, (window_.right - window_.left) / 8);
    EXPECT_GT(plot.curves.right - plot.curves.left, (window_.right - window_.left) / 3);
    // Whole from top to bottom: a picture that scrolled the screen would
    // lose its top (the curves cut at the window's edge, their middle high).
    const int window_height = window_.bottom - window_.top;
    EXPECT_GT(plot.curves.top, window_.top + window_height / 50) << "the picture's top is cut off";
    EXPECT_NEAR((plot.curves.top + plot.curves.bottom) / 2, (window_.top + window_.bottom) / 2, window_height / 8);

    // A key that pans: the curves move.
    from = log().size();
    key("Right");
    ASSERT_TRUE(picture_after(from)) << "no new picture after Right";
    PlotPixels panned;
    ASSERT_TRUE(plot_shows("panned", [&](const PlotPixels& p) { return p.green > 300 && curves_moved(plot, p) > 0.08; },
                           panned))
        << "the curves did not move: " << curves_moved(plot, panned);

    // The trace to the next root: the marker shows, the status line says
    // so, and the curves stay where they were.
    from = log().size();
    key("t");
    ASSERT_TRUE(picture_after(from)) << "no new picture after t";
    from = log().size();
    key("r");
    ASSERT_TRUE(log_holds("root", from)) << log().substr(from);
    ASSERT_TRUE(picture_after(from)) << "no new picture after r";
    PlotPixels traced;
    EXPECT_TRUE(plot_shows("traced", [](const PlotPixels& p) { return p.white > 10; }, traced))
        << "no trace marker: " << traced.white << " white pixels";
    EXPECT_LT(curves_moved(panned, traced), 0.02) << "the trace moved the plot";
    EXPECT_LT(curves_moved(traced, panned), 0.05) << "the trace moved the plot";

    // Escape ends the trace, Escape leaves the plot, Escape ends the program.
    key("Escape");
    from = log().size();
    key("Escape");
    ASSERT_TRUE(log_holds("F5=Run example", from)) << log().substr(from);
    key("Escape");
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "stty.txt") && !read_file(dir_ / "stty.txt").empty(); }, 15))
        << "the program did not end";
    EXPECT_EQ(read_file(dir_ / "status.txt"), "exit=0\n");
    const std::string modes = read_file(dir_ / "stty.txt");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    // The screen the program drew on is gone with its plot.
    PlotPixels after;
    EXPECT_TRUE(plot_shows("after", [](const PlotPixels& p) { return p.green == 0 && p.blue == 0; }, after));
}

// The live plot beside or below the console, whole, and clear of the
// console's 80 x 25 cells: on a terminal of more rows than its description's
// 24, a picture must not scroll the screen (it would lose its top, or ride
// up over the console).
TEST_P(RealXterm, TheLivePlotBesideTheConsoleIsWhole) {
    const XtermWindow size = GetParam();
    ASSERT_TRUE(start_xterm(size, true)) << "no xterm window on " << display_ << ": " << read_file(dir_ / "xterm.err");
    ASSERT_TRUE(log_holds("Press any key", 0)) << log();
    key("space");
    ASSERT_TRUE(log_holds("F5=Run example", 0)) << log();
    const std::size_t from = log().size();
    type("Y1=SIN(X)");
    key("Return");
    type("Y2=COS(X)");
    key("Return");
    ASSERT_TRUE(picture_after(from)) << "no live plot";
    ASSERT_TRUE(log_settles()) << "the program never stopped writing";
    PlotPixels live;
    ASSERT_TRUE(plot_shows("live", [](const PlotPixels& p) { return p.green > 100 && p.blue > 100; }, live))
        << "the live plot did not show: green " << live.green << ", blue " << live.blue;
    // The console: 80 x 25 cells of xterm's default 6 x 13 font.
    const Rect console{window_.left, window_.top, window_.left + 80 * 6, window_.top + 25 * 13};
    EXPECT_TRUE(live.curves.left >= console.right || live.curves.top >= console.bottom)
        << "the live plot lies over the console: " << live.curves.left << "," << live.curves.top;
    const int window_height = window_.bottom - window_.top;
    EXPECT_GT(live.curves.top, window_.top + window_height / 50) << "the live plot's top is cut off";
    key("Escape");
    EXPECT_TRUE(wait_until([&] { return fs::exists(dir_ / "status.txt"); }, 15)) << "the program did not end";
}

// 200 x 60 cells of xterm's default 6 x 13 font: a window of 1204 x 784
// pixels, wider than the largest sixel image; 100 x 40: 604 x 524.
INSTANTIATE_TEST_SUITE_P(Windows, RealXterm, ::testing::Values(XtermWindow{200, 60}, XtermWindow{100, 40}),
                         [](const ::testing::TestParamInfo<XtermWindow>& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
