#include "terminal/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/atomic_file.h"
#include "core/terminating_signals.h"

namespace kelvorin::terminal {
namespace {

// A signal handler cannot reach the session's objects, so the few things it
// needs to give the terminal back live here, process-wide: the tty, its
// termios from before curses started, the reset text, and the flags that
// tell the program a signal came. Nothing else does.
constexpr int kMaxSignal = NSIG;
struct RestoreState {
    volatile std::sig_atomic_t armed = 0;
    volatile std::sig_atomic_t interrupt_stops_files = 0;
    volatile std::sig_atomic_t interrupted = 0;
    volatile std::sig_atomic_t resumed = 0;
    volatile std::sig_atomic_t resized = 0;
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

// The terminal as the user had it: the reset text, then the saved termios.
void give_terminal_back() {
    if (g_restore.reset_length > 0) {
        ssize_t ignored = ::write(g_restore.fd, g_restore.reset_text, g_restore.reset_length);
        (void)ignored;
    }
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
}

void on_fatal_signal(int signal_number) {
    if (signal_number == SIGINT && g_restore.interrupt_stops_files) {
        g_restore.interrupted = 1;
        return;
    }
    restore_terminal_now();
    remove_temporary_files_now();
    // The default action comes back and takes effect as soon as the handler
    // returns and the re-raised signal is delivered.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_suspend(int);

void catch_suspend() {
    struct sigaction action {};
    action.sa_handler = on_suspend;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the read the stop interrupted returns, so the keyboard
    // draws the screen again at once.
    action.sa_flags = 0;
    sigaction(SIGTSTP, &action, nullptr);
}

void on_suspend(int) {
    const int saved_errno = errno;
    termios program_modes{};
    const bool armed = g_restore.armed != 0;
    const bool have_modes = armed && tcgetattr(g_restore.fd, &program_modes) == 0;
    if (armed) give_terminal_back();
    // Stop as the default action would; the process continues here.
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    catch_suspend();
    if (have_modes) tcsetattr(g_restore.fd, TCSANOW, &program_modes);
    g_restore.resumed = 1;
    errno = saved_errno;
}

void on_resize(int) { g_restore.resized = 1; }

void on_exit_hook() { restore_terminal_now(); }

// Installs handler for s, keeping what was there to put back on disarming.
void replace_handler(int s, const struct sigaction& action) {
    if (s >= kMaxSignal || g_restore.replaced[s]) return;
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    if (sigaction(s, &action, &g_restore.previous[s]) == 0) g_restore.replaced[s] = true;
}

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
    for (const int s : terminating_signals()) replace_handler(s, action);
    // Ctrl-Z, in place of the handler curses installed when it started.
    struct sigaction suspend {};
    suspend.sa_handler = on_suspend;
    sigemptyset(&suspend.sa_mask);
    replace_handler(SIGTSTP, suspend);
    if (!g_restore.exit_hook_registered) {
        g_restore.exit_hook_registered = true;
        std::atexit(on_exit_hook);
    }
}

void disarm_terminal_restore() {
    g_restore.armed = 0;
    g_restore.interrupt_stops_files = 0;
    for (int s = 0; s < kMaxSignal; ++s) {
        if (!g_restore.replaced[s]) continue;
        sigaction(s, &g_restore.previous[s], nullptr);
        g_restore.replaced[s] = false;
    }
}

void restore_terminal_now() {
    if (!g_restore.armed) return;
    g_restore.armed = 0;
    give_terminal_back();
}

void set_interrupt_stops_files(bool on) { g_restore.interrupt_stops_files = on ? 1 : 0; }

bool interrupt_pending() { return g_restore.interrupted != 0; }

bool take_interrupt() {
    const bool interrupted = g_restore.interrupted != 0;
    g_restore.interrupted = 0;
    return interrupted;
}

bool take_resumed() {
    const bool resumed = g_restore.resumed != 0;
    g_restore.resumed = 0;
    return resumed;
}

void watch_resizes() {
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting for a key returns, so the keyboard sees
    // the new size at once.
    replace_handler(SIGWINCH, action);
}

bool take_resized() {
    const bool resized = g_restore.resized != 0;
    g_restore.resized = 0;
    return resized;
}

}  // namespace kelvorin::terminal
