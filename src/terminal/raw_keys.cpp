/*
 * Collects raw tty bytes and hands out the keys decoded from their front by decode_key_bytes;
 * while only part of a key is held, it says how long to wait, then turns what is left into a key
 * (quiet) or drops it (give_up).
 */
#include "terminal/raw_keys.h"

#include "core/outside_world.h"
#include "terminal/key_decoder.h"

namespace kelvorin::terminal {

std::optional<int> RawKeys::next() {
    if (bytes_.empty()) return std::nullopt;
    const DecodedKey key = decode_key_bytes(bytes_);
    if (key.used > 0) {
        bytes_.erase(0, key.used);
        return key.code;
    }
    // Sixty-five bytes of an unended "ESC [" sequence are dropped and counted as one unknown key.
    // Answers are exempt because wait_ms trims them to three bytes.
    if (bytes_.size() > kLongestUnfinishedKey && !starts_string_sequence(bytes_)) {
        bytes_.clear();
        ++long_keys_dropped_;
        return kKeyUnknown;
    }
    return std::nullopt;
}

int RawKeys::wait_ms(int idle_ms) {
    if (bytes_.empty()) return idle_ms;
    if (!starts_string_sequence(bytes_)) return kEscapeWaitMs;
    // Enough of an answer to see its end: its opening and its last byte.
    if (bytes_.size() > 3) bytes_.erase(2, bytes_.size() - 3);
    return kAnswerWaitMs;
}

std::optional<int> RawKeys::quiet() {
    if (bytes_.empty()) return std::nullopt;
    // Only a single ESC byte is the Escape key; an unfinished "ESC [" becomes unknown.
    const bool lone_escape = bytes_ == "\x1b";
    bytes_.clear();
    return lone_escape ? kKeyEscape : kKeyUnknown;
}

RawKeys::Unfinished RawKeys::give_up() {
    Unfinished unfinished;
    unfinished.answer = starts_string_sequence(bytes_);
    unfinished.after_escape = bytes_.size() > 2 && bytes_.back() == 27;
    bytes_.clear();
    return unfinished;
}

}  // namespace kelvorin::terminal
