// The console on a pseudo-terminal of 200 x 60 cells whose terminal answers
// the picture queries with absurd sizes or endless answers: the live plot and
// the F1 picture are drawn at a bounded size, nothing of the answers reaches
// the editor as keys, and the program ends with the terminal as it found it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/scratch_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program on the far side of a pseudo-terminal, as a terminal sees it.
class PtyProgram {
public:
    explicit PtyProgram(const std::filesystem::path& dir, unsigned short columns = 200, unsigned short rows = 60,
                        const char* term = "xterm-256color") {
        winsize size{rows, columns, 0, 0};
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", term, 1);
            unsetenv("LINES");
            unsetenv("COLUMNS");
            unsetenv("KELVORIN");
            unsetenv("TMUX");
            const char* program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
        // Typing never blocks: a program that does not read must not stall the test.
        if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyProgram() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0; }

    // Reads output until it holds text (after from), or the time is up.
    bool wait_for(const std::string& text, std::size_t from = 0, int seconds = 10) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        // A quiet spell is no end: a slow start (under the sanitizers,
        // kelvorin starting kelvorin-console) may print nothing for a while.
        while (output.find(text, from) == std::string::npos) {
            if (Clock::now() > end || read_some(100) == Read::closed) return false;
        }
        return true;
    }
    // Reads until nothing has come for quiet_ms.
    void settle(int quiet_ms = 300) {
        while (read_some(quiet_ms) == Read::some) {
        }
    }
    void type(const std::string& bytes) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        for (std::size_t at = 0; at < bytes.size() && Clock::now() < end;) {
            const ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
            if (n > 0) {
                at += static_cast<std::size_t>(n);
                continue;
            }
            // As fast as the program reads, as a terminal answers; its
            // output is read meanwhile so that it never waits for us.
            read_some(0);
            pollfd pfd{fd_, POLLOUT, 0};
            poll(&pfd, 1, 10);
        }
    }
    bool running() {
        if (ended_) return false;
        const pid_t done = waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) ended_ = true;
        return !ended_;
    }
    // Waits for the end; the exit status, or -1 after a signal or time-out.
    int wait_end(int seconds = 10) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        while (running() && Clock::now() < end) read_some(50);
        if (!ended_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    // The most memory the program has held so far, in kB (0 when unknown).
    long peak_kilobytes() const {
        const std::string status = kelvorin::test_support::read_file("/proc/" + std::to_string(pid_) + "/status");
        const std::size_t at = status.find("VmHWM:");
        return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
    }
    termios modes() const {
        termios t{};
        tcgetattr(fd_, &t);
        return t;
    }

    std::string output;

private:
    enum class Read { some, none_yet, closed };
    Read read_some(int timeout_ms) {
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = poll(&pfd, 1, timeout_ms);
        if (ready == 0 || (ready < 0 && errno == EINTR)) return Read::none_yet;
        if (ready < 0) return Read::closed;
        char buffer[65536];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Read::none_yet;
        if (n <= 0) return Read::closed;
        output.append(buffer, static_cast<std::size_t>(n));
        return Read::some;
    }

    int fd_ = -1;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// The pixel sizes of the sixel pictures written after from.
std::vector<std::pair<int, int>> sixel_sizes(const std::string& output, std::size_t from) {
    std::vector<std::pair<int, int>> sizes;
    static const std::regex raster("\x1bP[0-9;]*q\"1;1;([0-9]+);([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin() + static_cast<long>(from), output.end(), raster);
         it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return sizes;
}

TEST(HostileTerminal, AbsurdAnswersGiveBoundedPicturesAndNoKeys) {
    const std::string endless(100000, 'A');
    struct Case { const char* what; std::string answer; } cases[] = {
        {"absurd cell and window sizes", "\x1b[4;100000;100000t\x1b[6;100000;100000t\x1b[?62;4c"},
        {"cell of 4000 pixels, window of 30000", "\x1b[4;30000;30000t\x1b[6;4000;4000t\x1b[?62;4c"},
        // An image answer of 100 KB, then one never terminated.
        {"endless answers", "\x1b_Gi=31;" + endless + "\x1b\\\x1b[?62;4c\x1b_Gi=31;" + endless},
    };
    const kelvorin::test_support::ScratchDirectory scratch("hostile");
    const std::filesystem::path& dir = scratch.path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answers must come within the program's short wait for them; on
        // a busy machine they may come late, and the program then rightly
        // takes the terminal for one without images. Such a run is tried again.
        for (int attempt = 1;; ++attempt) {
            PtyProgram program(dir);
            ASSERT_TRUE(program.started());
            ASSERT_TRUE(program.wait_for("Press any key")) << program.output;
            std::size_t from = program.output.size();
            // The console opens, and the live view beside it asks the terminal
            // what it can show.
            program.type(" ");
            ASSERT_TRUE(program.wait_for("\x1b[14t", from)) << program.output.substr(from);
            program.type(c.answer);
            // Keys typed while an answer is still open belong to it: the first
            // key waits until the answer has been given up.
            program.settle();
            from = program.output.size();
            program.type("Y=SIN(X)\r");
            // The live plot beside the console.
            if (!program.wait_for("\x1bP", from, 5)) {
                ASSERT_TRUE(program.running());
                ASSERT_LT(attempt, 3) << "no sixel picture: " << program.output.substr(from, 400);
                continue;
            }
            program.settle();
            from = program.output.size();
            program.type("\x1bOP");  // F1: the plot over the whole terminal
            ASSERT_TRUE(program.wait_for("\x1b\\", from)) << program.output.substr(from, 200);
            program.settle();
            ASSERT_TRUE(program.running());
            for (const auto& [width, height] : sixel_sizes(program.output, 0)) {
                EXPECT_LE(width, 200 * 10);
                EXPECT_LE(height, 60 * 20);
            }
            EXPECT_FALSE(sixel_sizes(program.output, from).empty());
            program.type("\x1b");  // back to the console
            program.settle();
            program.type("\x1b");  // Escape in the console ends the program
            EXPECT_EQ(program.wait_end(), 0);
            EXPECT_EQ(program.output.find("Unrecognized command"), std::string::npos);
            const termios modes = program.modes();
            EXPECT_NE(modes.c_lflag & ICANON, 0u);
            EXPECT_NE(modes.c_lflag & ECHO, 0u);
            break;
        }
    }
}

// A terminal that reports an absurd size (and no pixels) is used as if it
// were 2000 x 1000 cells at most: the console, the live plot beside it and
// the plot over the whole terminal come up within bounded memory and time,
// and the console says so.
TEST(HostileTerminal, AbsurdSizesAreUsedUpToALimit) {
    const kelvorin::test_support::ScratchDirectory scratch("huge");
    struct Case {
        unsigned short columns, rows;
        const char* note;
    };
    const Case cases[] = {
        {65535, 65535, "The terminal is 65535 x 65535 characters: Kelvorin uses 2000 x 1000 of it"},
        {3000, 200, "The terminal is 3000 x 200 characters: Kelvorin uses 2000 x 200 of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        PtyProgram program(scratch.path, c.columns, c.rows, "screen-256color");
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.wait_for("Press any key", 0, 30)) << program.output.substr(0, 400);
        program.type(" ");
        ASSERT_TRUE(program.wait_for(c.note, 0, 30)) << program.output.substr(0, 400);
        // The live plot beside the console, then the plot over the terminal.
        program.type("Y=SIN(X)\r");
        program.settle(1000);
        std::size_t from = program.output.size();
        program.type("\x1bOP");
        ASSERT_TRUE(program.wait_for("\xe2\xa1", from, 30));  // braille dots
        program.settle(1000);
        ASSERT_TRUE(program.running());
        // The cursor never goes past the rows and columns in use.
        static const std::regex place("\x1b\\[([0-9]+);([0-9]+)H");
        int furthest_row = 0, furthest_column = 0;
        for (auto it = std::sregex_iterator(program.output.begin(), program.output.end(), place);
             it != std::sregex_iterator(); ++it) {
            furthest_row = std::max(furthest_row, std::stoi((*it)[1]));
            furthest_column = std::max(furthest_column, std::stoi((*it)[2]));
        }
        EXPECT_LE(furthest_row, std::min<int>(c.rows, 1000));
        EXPECT_LE(furthest_column, std::min<int>(c.columns, 2000));
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(program.peak_kilobytes(), 300 * 1024);
#endif
        program.type("\x1b");
        program.settle();
        program.type("\x1b");
        EXPECT_EQ(program.wait_end(30), 0);
    }
}

}  // namespace
