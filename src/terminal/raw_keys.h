// RawKeys: the keys in the raw bytes of a tty, as they arrive in reads of
// any size (while curses is left for a picture, and the bytes read while
// the terminal was queried).
//
// add() the bytes read; next() gives each whole key at the front. While
// only the start of a key is held, wait_ms() says how long to wait for the
// rest: the short Escape delay, or longer for a terminal's answer (a string
// sequence), whose middle is dropped meanwhile so that only its opening and
// last byte are held. quiet() ends it when nothing more came: a lone Escape
// is the Escape key, anything else unfinished an unknown key. An unfinished
// key of more than kLongestUnfinishedKey bytes that is not an answer (an
// endless control sequence) is an unknown key at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvorin::terminal {

// How long the bytes after an Escape may take to arrive before the Escape
// counts as the Escape key (the same short delay curses is given).
inline constexpr int kEscapeWaitMs = 30;
// How long a terminal's answer may pause before the rest of it is given up
// for lost; until then every byte of it is dropped.
inline constexpr int kAnswerWaitMs = 100;
inline constexpr std::size_t kLongestUnfinishedKey = 64;

class RawKeys {
public:
    void add(std::string_view bytes) { bytes_.append(bytes); }
    // The next whole key, if the front of the bytes holds one.
    std::optional<int> next();
    // How long to wait for more input; idle_ms when nothing is held.
    int wait_ms(int idle_ms);
    // Nothing more came: the key the unfinished bytes make, if any.
    std::optional<int> quiet();

    // What was held unfinished, given up (curses then reads the rest).
    struct Unfinished {
        bool answer = false;        // the opening of a terminal's answer
        bool after_escape = false;  // its last byte so far was ESC
    };
    Unfinished give_up();

    bool empty() const { return bytes_.empty(); }
    std::size_t held() const { return bytes_.size(); }
    // How many unfinished keys were dropped for their length.
    int long_keys_dropped() const { return long_keys_dropped_; }

private:
    std::string bytes_;
    int long_keys_dropped_ = 0;
};

}  // namespace kelvorin::terminal
