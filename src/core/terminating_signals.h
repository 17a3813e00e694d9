// The signals that end the program by default and that a handler may catch:
// the stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT), the faults (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), the limits (SIGXCPU,
// SIGXFSZ), the timers (SIGALRM, SIGVTALRM, SIGPROF), SIGPIPE, the user
// and other signals (SIGUSR1, SIGUSR2, SIGIO, SIGPWR, SIGSTKFLT) and the
// real-time signals. The handlers that remove temporary files and give
// the terminal back are installed for all of them.
#pragma once

#include <signal.h>

#include <vector>

namespace kelvorin {

// Every such signal, each once.
const std::vector<int>& terminating_signals();

// Whether the kernel raises the signal for a fault of the running code; it
// must not be held back then.
bool is_fault_signal(int signal_number);

// The terminating signals that are not faults: the ones worth holding back
// while a handler's data is being changed.
sigset_t asynchronous_terminating_signals();

}  // namespace kelvorin
