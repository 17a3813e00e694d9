// Fuzzes the keys read from the tty's raw bytes (while a picture is shown,
// and the bytes met while the terminal was queried). The input's first
// byte sets the size of the reads the bytes arrive in and whether the
// reads come with pauses between them; the rest are the bytes. Every key
// must be one the editor knows, an Escape or an unknown key; what is held
// unfinished stays within its bound; and without pauses, reads of any size
// give the keys that the bytes give whole.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "core/outside_world.h"
#include "terminal/raw_keys.h"

namespace {

using kelvorin::terminal::RawKeys;

bool known_key(int code) {
    return (code >= 32 && code <= 254) || (code >= kelvorin::kKeyEnter && code <= kelvorin::kKeyCtrlU) ||
           code == kelvorin::kKeyUnknown;
}

// The keys of the bytes in reads of piece bytes, as the keyboard takes
// them: each read's keys, then the wait (which trims an answer), and with
// pauses the end of what is unfinished. long_key: an unfinished key was
// dropped for its length, which reads of another size may not meet.
std::vector<int> keys_of(std::string_view bytes, std::size_t piece, bool pauses, bool& long_key) {
    RawKeys raw;
    std::vector<int> keys;
    const auto take = [&](std::optional<int> key) {
        if (!key) return false;
        if (!known_key(*key)) std::abort();
        keys.push_back(*key);
        return true;
    };
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        raw.add(bytes.substr(at, piece));
        while (take(raw.next())) {
        }
        const int wait = raw.wait_ms(-1);
        // Unfinished: an answer's opening and last byte, or a short key.
        const std::size_t bound = wait == kelvorin::terminal::kAnswerWaitMs ? 3 : kelvorin::terminal::kLongestUnfinishedKey;
        if (raw.held() > bound) std::abort();
        if (pauses) take(raw.quiet());
    }
    take(raw.quiet());
    if (raw.long_keys_dropped() > 0) long_key = true;
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const bool pauses = (data[0] & 0x40) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool long_key = false;
    const std::vector<int> in_reads = keys_of(bytes, piece, pauses, long_key);
    const std::vector<int> whole = keys_of(bytes, bytes.size() + 1, false, long_key);
    if (!pauses && !long_key && in_reads != whole) std::abort();
    return 0;
}
