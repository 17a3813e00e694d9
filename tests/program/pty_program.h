// The built program on the far side of a pseudo-terminal, as a terminal
// sees it: the test reads everything the program writes, types keys and
// answers its questions itself. Every wait has a deadline, so a program that
// stops answering fails the test instead of hanging it.
#pragma once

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
#include <fstream>
#include <string>
#include <vector>

namespace kelvorin::test_support {

struct PtySize {
    unsigned short columns = 80, rows = 25;
    // The text area in pixels; 0 when the terminal does not tell.
    unsigned short pixel_width = 0, pixel_height = 0;
};

class PtyProgram {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the built kelvorin with arguments in dir, with TERM set to
    // term and no KELVORIN or TMUX.
    PtyProgram(const std::filesystem::path& dir, PtySize size = {}, std::vector<std::string> arguments = {},
               const char* term = "xterm-256color") {
        winsize ws{size.rows, size.columns, size.pixel_width, size.pixel_height};
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", term, 1);
            unsetenv("KELVORIN");
            unsetenv("TMUX");
            unsetenv("TERM_PROGRAM");
            unsetenv("LINES");
            unsetenv("COLUMNS");
            const char* program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
            std::vector<char*> argv{const_cast<char*>(program)};
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program, argv.data());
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
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads output until it holds text (after from), or the time is up.
    bool wait_for(const std::string& text, std::size_t from = 0, int seconds = 10) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        // A quiet spell is no end: a slow start (under the sanitizers) may
        // print nothing for a while.
        while (output.find(text, from) == std::string::npos) {
            if (Clock::now() > end || read_some(100) == Read::closed) return false;
        }
        return true;
    }
    // Reads output until done() holds, or the time is up.
    template <typename Condition>
    bool wait_until(Condition done, int seconds = 10) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (Clock::now() > end || read_some(100) == Read::closed) return false;
        }
        return true;
    }
    // Reads until nothing has come for quiet_ms (at most ten seconds).
    void settle(int quiet_ms = 300) {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        while (read_some(quiet_ms) == Read::some && Clock::now() < end) {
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
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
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

}  // namespace kelvorin::test_support
