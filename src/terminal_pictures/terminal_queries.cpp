/*
 * Sends a fixed batch of terminal queries and reads the replies through a state machine that takes
 * one byte at a time, so a sequence split across reads picks up where it stopped. take sends each
 * byte by state to take_escape, take_control or take_string. These share kind_, body_ and
 * unparsable_, which take_escape resets at every new sequence. A finished control sequence goes to
 * answer_control_sequence, a finished string sequence to answer_string_sequence, and each fills
 * fields of answers_. Bytes outside any sequence build up in other_ until query_terminal, which
 * polls until the device attributes answer or the deadline, hands them back.
 */
#include "terminal_pictures/terminal_queries.h"
#include "terminal/tty_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace kelvorin::terminal_pictures {
namespace {

constexpr char kEsc = '\x1b';
// A control sequence longer than this is garbage, not an answer; it is
// read to its end all the same.
constexpr std::size_t kMaxControlSequence = 64;
// A string sequence (APC, DCS, OSC, SOS, PM) longer than this is no answer
// either, and is read to its end unparsed.
constexpr std::size_t kMaxStringSequence = 4096;
// Sizes above this are not believed.
constexpr int kLargestSize = 100000;

// The numbers of a "n;n;n" parameter list; an empty or bad field is -1.
std::vector<int> parameter_numbers(std::string_view text) {
    // Traces: "4;600;800" gives {4,600,800}, ";5" gives {-1,5}, and "" gives {-1}; a letter gives
    // the empty list, which fails every size check below.
    std::vector<int> numbers;
    int value = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            // Clamping on each digit keeps the int from overflowing, since 100001*10+9 still fits,
            // and the result is always one that believable rejects.
            if (value > kLargestSize) value = kLargestSize + 1;
        } else if (c == ';') {
            numbers.push_back(value);
            value = -1;
        } else {
            return {};
        }
    }
    numbers.push_back(value);
    return numbers;
}

bool believable(int size) { return size > 0 && size <= kLargestSize; }

// One channel of an X colour specification, 1 to 4 hex digits scaled to
// 0..255; -1 when it is not one.
int colour_channel(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) return -1;
    unsigned value = 0;
    for (const char c : digits) {
        // Both cases of hex digit are accepted; any other character makes the whole channel
        // invalid.
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        value = value * 16 + static_cast<unsigned>(d);
    }
    // Scales with rounding to the digit width's full range. "8" gives (8*255+7)/15 = 136, "ff"
    // gives 255, and "8000" gives (32768*255+32767)/65535 = 128.
    const unsigned largest = (1u << (4 * digits.size())) - 1;
    return static_cast<int>((value * 255 + largest / 2) / largest);
}

}  // namespace

std::string terminal_query_text() {
    // The kitty query carries id 31, which answer_string_sequence matches, and the CSI c at the
    // end gives the answer that marks the batch as done.
    return "\x1b[14t"
           "\x1b[16t"
           "\x1b[?2;1;0S"
           "\x1b[?1;1;0S"
           "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
           "\x1b]11;?\x1b\\"
           "\x1b[c";
}

bool AnswerParser::feed(std::string_view bytes) {
    // The return value only reports done(); the caller can also keep feeding after it is true.
    for (const char byte : bytes) take(byte);
    return done();
}

void AnswerParser::take(char byte) {
    switch (state_) {
        case State::Ground:
            // Everything outside a sequence, control bytes included, is kept for the keyboard.
            if (byte == kEsc) state_ = State::Escape;
            else other_ += byte;
            return;
        case State::Escape: take_escape(byte); return;
        case State::EscapeIntermediate:
            // ESC, intermediates (0x20-0x2F), then one final byte.
            if (byte == kEsc) state_ = State::Escape;
            else if (byte < 0x20 || byte > 0x2F) state_ = State::Ground;
            return;
        // One byte after ESC O ends that sequence and is dropped, unless it is ESC, which starts a
        // new sequence.
        case State::SingleShift: state_ = byte == kEsc ? State::Escape : State::Ground; return;
        case State::Control: take_control(byte); return;
        case State::String:
        case State::StringEscape: take_string(byte); return;
    }
}

void AnswerParser::take_escape(char byte) {
    body_.clear();
    unparsable_ = false;
    kind_ = byte;
    // kind_ keeps the byte after ESC ('[' for CSI; '_', 'P', ']', 'X' or '^' for a string), so the
    // string handlers know which sequence ended.
    if (byte == '[') state_ = State::Control;
    else if (byte == '_' || byte == 'P' || byte == ']' || byte == 'X' || byte == '^') state_ = State::String;
    else if (byte == 'O') state_ = State::SingleShift;
    else if (byte == kEsc) state_ = State::Escape;
    else if (byte >= 0x20 && byte <= 0x2F) state_ = State::EscapeIntermediate;
    else state_ = State::Ground;  // a two-byte sequence, or cancelled (CAN, SUB)
}

void AnswerParser::take_control(char byte) {
    // Working with the unsigned byte sends bytes of 0x80 and above to the garbage branch instead
    // of the parameter range.
    const unsigned char c = static_cast<unsigned char>(byte);
    if (byte == kEsc) {
        state_ = State::Escape;  // cut short by the next sequence
    } else if (c == 0x18 || c == 0x1A) {
        state_ = State::Ground;  // CAN and SUB cancel a sequence
    } else if (c >= 0x40 && c <= 0x7E) {
        if (!unparsable_) answer_control_sequence(body_, byte);
        state_ = State::Ground;
    } else if (c >= 0x20 && c <= 0x3F && body_.size() < kMaxControlSequence) {
        body_ += byte;
    } else {
        // Too long, or a byte that has no place in a control sequence: the
        // sequence is garbage, read on to its final byte and dropped.
        unparsable_ = true;
    }
}

void AnswerParser::take_string(char byte) {
    // A string sequence ends at BEL or at ESC \; the ESC is held in StringEscape until the next
    // byte decides which case applies.
    if (state_ == State::StringEscape) {
        if (byte == '\\') {
            if (!unparsable_) answer_string_sequence(kind_, body_);
            state_ = State::Ground;
        } else {
            // Cut short by another sequence: what came so far is dropped.
            take_escape(byte);
        }
        return;
    }
    if (byte == '\a') {
        if (!unparsable_) answer_string_sequence(kind_, body_);
        state_ = State::Ground;
    } else if (byte == kEsc) {
        state_ = State::StringEscape;
    } else if (body_.size() < kMaxStringSequence) {
        body_ += byte;
    } else {
        unparsable_ = true;
    }
}

void AnswerParser::answer_control_sequence(std::string_view parameters, char final_byte) {
    if (final_byte == 'c' && !parameters.empty() && parameters[0] == '?') {
        answers_.device_attributes = true;
        // Example: "?64;1;4" holds 4, so sixel is set; a bad field empties the list, but
        // device_attributes is still set.
        for (const int n : parameter_numbers(parameters.substr(1)))
            if (n == 4) answers_.sixel = true;
        return;
    }
    if (final_byte == 'S' && !parameters.empty() && parameters[0] == '?') {
        // XTSMGRAPHICS: the item, the status (0 for success), its values.
        const std::vector<int> n = parameter_numbers(parameters.substr(1));
        // Example: "?2;0;1000;800" sets a sixel limit of 1000 x 800, and "?1;0;256" sets 256
        // colour registers; a nonzero status is ignored.
        if (n.size() < 3 || n[1] != 0) return;
        if (n[0] == 1 && n.size() == 3 && believable(n[2])) {
            answers_.colour_registers = n[2];
        } else if (n[0] == 2 && n.size() == 4 && believable(n[2]) && believable(n[3])) {
            answers_.sixel_max_width = n[2];
            answers_.sixel_max_height = n[3];
        }
        return;
    }
    if (final_byte != 't') return;
    const std::vector<int> n = parameter_numbers(parameters);
    // Height comes before width. "4;768;1024" is an area 1024 wide and 768 high, and "6;20;10" is
    // a cell 10 wide and 20 high.
    if (n.size() != 3 || !believable(n[1]) || !believable(n[2])) return;
    if (n[0] == 4) {
        answers_.area_height = n[1];
        answers_.area_width = n[2];
    } else if (n[0] == 6) {
        answers_.cell_height = n[1];
        answers_.cell_width = n[2];
    }
}

void AnswerParser::answer_string_sequence(char kind, std::string_view body) {
    if (kind == ']') {
        answer_background(body);
        return;
    }
    // A kitty reply looks like "Gi=31;OK": keys come between 'G' and ';', and the message comes
    // after.
    if (kind != '_' || body.empty() || body[0] != 'G') return;
    const std::size_t separator = body.find(';');
    if (separator == std::string_view::npos) return;
    const std::string_view keys = body.substr(1, separator - 1);
    const std::string_view message = body.substr(separator + 1);
    bool our_id = false;
    // The loop runs while start <= size, so the last comma field is checked too; moving past the
    // end stops it.
    for (std::size_t start = 0; start <= keys.size();) {
        const std::size_t comma = keys.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? keys.size() : comma;
        if (keys.substr(start, end - start) == "i=31") our_id = true;
        start = end + 1;
    }
    // Only the exact message OK from id 31 counts, so any other reply leaves kitty_graphics false.
    if (our_id && message == "OK") answers_.kitty_graphics = true;
}

void AnswerParser::answer_background(std::string_view body) {
    constexpr std::string_view kPrefix = "11;rgb:";
    if (body.substr(0, kPrefix.size()) != kPrefix) return;
    body.remove_prefix(kPrefix.size());
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t slash = body.find('/');
        // The first two channels must be followed by a slash and the third must not, so "rgb:1/2"
        // and "rgb:1/2/3/4" are both rejected.
        if ((i < 2) != (slash != std::string_view::npos)) return;
        channels[i] = colour_channel(body.substr(0, slash));
        if (channels[i] < 0) return;
        // Drops the channel and its slash, or on the last channel all that is left.
        body.remove_prefix(slash == std::string_view::npos ? body.size() : slash + 1);
    }
    answers_.background_known = true;
    answers_.background_red = channels[0];
    answers_.background_green = channels[1];
    answers_.background_blue = channels[2];
}

std::string AnswerParser::take_other_bytes() {
    std::string bytes = std::move(other_);
    // A moved-from string is valid but unspecified, so it is cleared before reuse.
    other_.clear();
    // Passing the opening of an unfinished string sequence on lets the keyboard drop the rest of
    // it when that arrives.
    if (state_ == State::String || state_ == State::StringEscape) {
        bytes += kEsc;
        bytes += kind_;
        if (state_ == State::StringEscape) bytes += kEsc;
    }
    state_ = State::Ground;
    body_.clear();
    return bytes;
}

TerminalAnswers query_terminal(int fd, int timeout_ms, const std::function<std::string(std::string_view)>& wrap,
                               std::string& other_bytes) {
    AnswerParser parser;
    // wrap is applied once to the whole batch, not to each query.
    const std::string queries = wrap ? wrap(terminal_query_text()) : terminal_query_text();
    // If the write fails, the answers are all defaults and other_bytes is left untouched.
    if (!terminal::write_all(fd, queries)) return {};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Reading goes on past the device attributes answer while a sequence is open, so that no
    // partial sequence is handed to the keyboard.
    while (!parser.done() || parser.in_sequence()) {
        // The time left is worked out again on each pass, so retries never stretch the total wait
        // past timeout_ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout, a poll error or a hangup without readable data ends the wait.
        if (ready <= 0 || (pfd.revents & POLLIN) == 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of file or a read error ends the wait.
        if (n <= 0) break;
        parser.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // The bytes are appended, so whatever the caller already held is kept ahead of them.
    other_bytes += parser.take_other_bytes();
    return parser.answers();
}

}  // namespace kelvorin::terminal_pictures
