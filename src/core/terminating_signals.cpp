/*
 * Builds the list of terminating signals once, as a function-local static, adding the
 * platform-dependent ones only where the headers define them. From that list it derives the set of
 * signals that are not faults, which callers block while they change data that handlers read.
 */
#include "core/terminating_signals.h"

namespace kelvorin {

const std::vector<int>& terminating_signals() {
    static const std::vector<int> signals = [] {
        std::vector<int> list = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
                                 SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGIO
        list.push_back(SIGIO);
#endif
#ifdef SIGPWR
        list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
        list.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
        // Adds every real-time signal from SIGRTMIN to SIGRTMAX inclusive, each once.
        for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) list.push_back(s);
#endif
        return list;
    }();
    return signals;
}

bool is_fault_signal(int signal_number) {
    switch (signal_number) {
        case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGTRAP: case SIGSYS: return true;
        default: return false;
    }
}

sigset_t asynchronous_terminating_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : terminating_signals())
        if (!is_fault_signal(s)) sigaddset(&set, s);
    return set;
}

}  // namespace kelvorin
