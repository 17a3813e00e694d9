/*
 * Waits driven by the session's keyboard and whole-second clock. pause_wait turns PAUSE's argument
 * into a count through pause_seconds. It then waits for one known key, waits that many seconds
 * with a key able to cut the wait short, or returns at once for a negative count.
 */
#include "commands/waits.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "commands/arguments.h"

namespace kelvorin {

void wait_seconds_or_key(Session& session, long seconds) {
    const long start = session.clock.now_seconds();
    for (;;) {
        if (session.keyboard.key_waiting()) {
            session.keyboard.read_raw_key();
            return;
        }
        // The key is checked first, so a count of 0 still takes a waiting key; the 10 ms sleep
        // keeps polling cheap.
        if (session.clock.now_seconds() - start >= seconds) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void wait_for_key(Session& session) {
    for (;;) {
        const int key = session.keyboard.read_raw_key();
        if (key != kKeyUnknown) return;
        session.console().beep();
    }
}

std::optional<long> pause_seconds(Session& session, char* argument) {
    argument = skip_blanks(argument);
    if (*argument == '\0') return std::nullopt;
    const std::optional<double> value = constant_argument(session, argument);
    if (!value || std::isnan(*value)) return std::nullopt;
    // Counts beyond a billion seconds are a wait for a key in practice.
    const double seconds = std::trunc(std::fmin(*value, 1e9));
    if (seconds == 0.0) return std::nullopt;
    // Truncation toward zero turns 0.7 into 0, which waits for a key, and turns -2.5 into -1,
    // which waits for nothing.
    return seconds < 0.0 ? -1L : static_cast<long>(seconds);
}

void pause_wait(Session& session, char* argument) {
    const std::optional<long> seconds = pause_seconds(session, argument);
    if (!seconds) {
        wait_for_key(session);
    } else if (*seconds >= 0) {
        wait_seconds_or_key(session, *seconds);
    }
}

}  // namespace kelvorin
