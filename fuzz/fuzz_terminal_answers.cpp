// Fuzzes the reading of the terminal's answers: the input is what a hostile
// terminal sends back to the queries (its first byte sets the size of the
// pieces it arrives in). The answer parser must end the same whether the
// bytes come whole or in pieces, never pass an escape sequence on as keys
// (only the opening of one left unfinished, for the keyboard to drop its
// rest) and never believe a size beyond its limit; the keyboard's decoder must
// take every byte of the same input as keys without stalling.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal_pictures/terminal_queries.h"

namespace {

using kelvorin::terminal_pictures::AnswerParser;
using kelvorin::terminal_pictures::TerminalAnswers;

bool same(const TerminalAnswers& a, const TerminalAnswers& b) {
    return a.area_width == b.area_width && a.area_height == b.area_height && a.cell_width == b.cell_width &&
           a.cell_height == b.cell_height && a.device_attributes == b.device_attributes && a.sixel == b.sixel &&
           a.kitty_graphics == b.kitty_graphics;
}

bool sizes_in_range(const TerminalAnswers& a) {
    for (const int n : {a.area_width, a.area_height, a.cell_width, a.cell_height})
        if (n < 0 || n > 100000) return false;
    return true;
}

void decode_as_keys(std::string_view bytes) {
    while (!bytes.empty()) {
        const kelvorin::terminal::DecodedKey key = kelvorin::terminal::decode_key_bytes(bytes);
        if (key.used > bytes.size()) std::abort();
        // Unfinished at the end: the keyboard drops it after a short wait.
        const std::size_t used = key.used == 0 ? bytes.size() : key.used;
        bytes.remove_prefix(used);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    AnswerParser whole;
    whole.feed(input);
    const std::string whole_keys = whole.take_other_bytes();

    AnswerParser pieces;
    for (std::size_t at = 0; at < input.size(); at += piece) pieces.feed(input.substr(at, piece));
    const std::string piece_keys = pieces.take_other_bytes();

    if (!same(whole.answers(), pieces.answers()) || whole_keys != piece_keys) std::abort();
    // Only an unfinished string sequence's opening may follow the keys.
    std::string keys = whole_keys;
    if (keys.size() >= 3 && keys[keys.size() - 3] == '\x1b' && keys.back() == '\x1b') {
        keys.resize(keys.size() - 3);
    } else if (keys.size() >= 2 && keys[keys.size() - 2] == '\x1b') {
        keys.resize(keys.size() - 2);
    }
    if (keys.find('\x1b') != std::string::npos) std::abort();
    if (!sizes_in_range(whole.answers())) std::abort();
    // The keys kept are the input's bytes, in order.
    std::size_t at = 0;
    for (const char c : keys) {
        at = input.find(c, at);
        if (at == std::string_view::npos) std::abort();
        ++at;
    }
    decode_as_keys(input);
    return 0;
}
