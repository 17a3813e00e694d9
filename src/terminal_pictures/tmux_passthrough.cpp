/*
 * Asks tmux whether passthrough is allowed and what the outer terminal is, and wraps image escape
 * strings so tmux hands them on. run_tmux spawns tmux without a shell and reads its output under a
 * 500 ms deadline and a cap of about 4096 bytes. It returns the output only if tmux closed it in
 * time. ask_tmux passes that text to parse_tmux_answer, which reads two lines.
 * wrap_images_for_tmux copies plain bytes and sends each DCS, APC or OSC string through
 * wrap_for_tmux.
 */
#include "terminal_pictures/tmux_passthrough.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// Passed to posix_spawnp so tmux gets this process's environment.
extern char** environ;

namespace kelvorin::terminal_pictures {
namespace {

// tmux answers at once; a server that does not is not waited for.
constexpr int kTmuxAnswerTimeoutMs = 500;

std::string_view next_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a newline the rest is the line and text becomes empty: "on\nxterm" gives "on", then
    // "xterm", then "".
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Runs tmux with the arguments (no shell), standard input and errors on
// /dev/null; its standard output, cut off after the timeout.
std::string run_tmux(const char* const* arguments) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    // The parent closes its write end after the spawn; otherwise read would never see end of file
    // and every call would time out.
    const int spawned = posix_spawnp(&child, "tmux", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string answer;
    if (spawned != 0) {
        ::close(out[0]);
        return {};
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTmuxAnswerTimeoutMs);
    bool finished = false;
    // The size is checked before each read, so the answer can pass 4096 by up to 511 bytes.
    while (answer.size() < 4096) {
        // The time left is recomputed on each pass, so interrupted or repeated polls keep to the
        // one deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd pfd{out[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only end of file counts as finished; a read error or a timeout leaves it false.
            finished = n == 0;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // A tmux still running is killed so that waitpid cannot block; it is reaped in both cases.
    if (!finished) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Partial output is dropped, so parse_tmux_answer sees no lines and passthrough stays false.
    return finished ? answer : std::string();
}

}  // namespace

std::string wrap_for_tmux(std::string_view sequence) {
    std::string wrapped = "\x1bPtmux;";
    wrapped.reserve(sequence.size() + sequence.size() / 64 + 16);
    for (const char c : sequence) {
        // Every ESC is doubled, as tmux requires inside its own DCS.
        if (c == '\x1b') wrapped += '\x1b';
        wrapped += c;
    }
    wrapped += "\x1b\\";
    return wrapped;
}

std::string wrap_images_for_tmux(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 64);
    std::size_t i = 0;
    while (i < text.size()) {
        const bool string_start = text[i] == '\x1b' && i + 1 < text.size() &&
                                  (text[i + 1] == 'P' || text[i + 1] == '_' || text[i + 1] == ']');
        if (!string_start) {
            out += text[i++];
            continue;
        }
        // The string runs to ESC \ (or BEL for OSC); an unended one to the end.
        std::size_t end = text.size();
        for (std::size_t j = i + 2; j < text.size(); ++j) {
            // BEL ends a string only when it is an OSC; DCS and APC need ESC \.
            if (text[j] == '\a' && text[i + 1] == ']') {
                end = j + 1;
                break;
            }
            if (text[j] == '\x1b' && j + 1 < text.size() && text[j + 1] == '\\') {
                end = j + 2;
                break;
            }
        }
        out += wrap_for_tmux(text.substr(i, end - i));
        i = end;
    }
    return out;
}

TmuxState parse_tmux_answer(std::string_view answer) {
    TmuxState state;
    // inside is set even for an empty answer, since ask_tmux only parses once $TMUX is known.
    state.inside = true;
    const std::string_view value = next_line(answer);
    state.passthrough = value == "on" || value == "all";
    const std::string_view outer = next_line(answer);
    const std::size_t tab = outer.find('\t');
    state.outer_term = std::string(outer.substr(0, tab));
    // With no tab the whole line is outer_term and outer_type stays empty.
    if (tab != std::string_view::npos) state.outer_type = std::string(outer.substr(tab + 1));
    return state;
}

TmuxState ask_tmux(const std::string& tmux_variable) {
    if (tmux_variable.empty()) return {};
    // The separate ";" lets a single tmux call run both commands, giving the two lines the parser
    // reads.
    static const char* const arguments[] = {
        "tmux", "show", "-gv", "allow-passthrough", ";", "display", "-p", "#{client_termname}\t#{client_termtype}",
        nullptr};
    return parse_tmux_answer(run_tmux(arguments));
}

}  // namespace kelvorin::terminal_pictures
