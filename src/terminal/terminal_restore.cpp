#include "terminal/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/atomic_file.h"
#include "core/terminating_signals.h"

namespace kelvorin::terminal {
namespace {

// A signal handler cannot reach the session's objects, so the few things it
// needs to give the terminal back live here, process-wide: the tty, its
// termios from before curses started and the reset text. Nothing else does.
constexpr int kMaxSignal = NSIG;
struct RestoreState {
    volatile std::sig_atomic_t armed = 0;
    int fd = -1;
    termios saved{};
    char reset_text[256] = {};
    std::size_t reset_length = 0;
    bool exit_hook_registered = false;
    // The actions the handlers replaced, put back on disarming.
    bool replaced[kMaxSignal] = {};
    struct sigaction previous[kMaxSignal] = {};
};
RestoreState g_restore;

// Ends a picture's string sequence (sixel, kitty image) that a signal cut
// short, so that the reset text after it is not taken as part of it.
constexpr char kStringTerminator[] = "\x1b\\";

void on_fatal_signal(int signal_number) {
    restore_terminal_now();
    remove_temporary_files_now();
    // SA_RESETHAND put the default action back; it takes effect as soon as
    // the handler returns and the re-raised signal is delivered.
    std::raise(signal_number);
}

void on_exit_hook() { restore_terminal_now(); }

}  // namespace

void arm_terminal_restore(int tty_fd, const termios& saved, std::string_view reset_text) {
    g_restore.fd = tty_fd;
    g_restore.saved = saved;
    const std::size_t room = sizeof g_restore.reset_text - (sizeof kStringTerminator - 1);
    std::memcpy(g_restore.reset_text, kStringTerminator, sizeof kStringTerminator - 1);
    const std::size_t length = std::min(reset_text.size(), room);
    std::memcpy(g_restore.reset_text + sizeof kStringTerminator - 1, reset_text.data(), length);
    g_restore.reset_length = sizeof kStringTerminator - 1 + length;
    g_restore.armed = 1;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_mask = asynchronous_terminating_signals();
    action.sa_flags = SA_RESETHAND;
    for (const int s : terminating_signals()) {
        if (s >= kMaxSignal || g_restore.replaced[s]) continue;
        struct sigaction current {};
        if (sigaction(s, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
        if (sigaction(s, &action, &g_restore.previous[s]) == 0) g_restore.replaced[s] = true;
    }
    if (!g_restore.exit_hook_registered) {
        g_restore.exit_hook_registered = true;
        std::atexit(on_exit_hook);
    }
}

void disarm_terminal_restore() {
    g_restore.armed = 0;
    for (int s = 0; s < kMaxSignal; ++s) {
        if (!g_restore.replaced[s]) continue;
        sigaction(s, &g_restore.previous[s], nullptr);
        g_restore.replaced[s] = false;
    }
}

void restore_terminal_now() {
    if (!g_restore.armed) return;
    g_restore.armed = 0;
    if (g_restore.reset_length > 0) {
        ssize_t ignored = ::write(g_restore.fd, g_restore.reset_text, g_restore.reset_length);
        (void)ignored;
    }
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
}

}  // namespace kelvorin::terminal
