#include "terminal/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/atomic_file.h"

namespace kelvorin::terminal {
namespace {

// A signal handler cannot reach the session's objects, so the few things it
// needs to give the terminal back live here, process-wide: the tty, its
// termios from before curses started and the reset text. Nothing else does.
struct RestoreState {
    volatile std::sig_atomic_t armed = 0;
    int fd = -1;
    termios saved{};
    char reset_text[256] = {};
    std::size_t reset_length = 0;
    bool exit_hook_registered = false;
};
RestoreState g_restore;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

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
    g_restore.reset_length = std::min(reset_text.size(), sizeof g_restore.reset_text);
    std::memcpy(g_restore.reset_text, reset_text.data(), g_restore.reset_length);
    g_restore.armed = 1;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int s : kSignals) sigaction(s, &action, nullptr);
    if (!g_restore.exit_hook_registered) {
        g_restore.exit_hook_registered = true;
        std::atexit(on_exit_hook);
    }
}

void disarm_terminal_restore() {
    g_restore.armed = 0;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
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
