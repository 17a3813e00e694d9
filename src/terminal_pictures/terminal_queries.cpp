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
// A control sequence longer than this is garbage, not an answer.
constexpr std::size_t kMaxControlSequence = 64;
// An unterminated string sequence (APC, DCS, OSC) is dropped past this.
constexpr std::size_t kMaxStringSequence = 4096;
// Sizes above this are not believed.
constexpr int kLargestSize = 100000;

// The numbers of a "n;n;n" parameter list; an empty or bad field is -1.
std::vector<int> parameter_numbers(std::string_view text) {
    std::vector<int> numbers;
    int value = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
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

}  // namespace

std::string terminal_query_text() {
    return "\x1b[14t"
           "\x1b[16t"
           "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
           "\x1b[c";
}

bool AnswerParser::feed(std::string_view bytes) {
    pending_.append(bytes);
    std::size_t start = 0;
    while (start < pending_.size()) {
        if (pending_[start] != kEsc) {
            const std::size_t next = pending_.find(kEsc, start);
            const std::size_t end = next == std::string::npos ? pending_.size() : next;
            other_.append(pending_, start, end - start);
            start = end;
            continue;
        }
        pending_.erase(0, start);
        start = 0;
        const std::size_t used = parse_front();
        if (used == 0) break;
        start = used;
    }
    pending_.erase(0, start);
    return done();
}

std::size_t AnswerParser::parse_front() {
    // pending_ starts with ESC.
    if (pending_.size() < 2) return 0;
    const char kind = pending_[1];
    if (kind == '[') {
        std::size_t i = 2;
        while (i < pending_.size() && i < kMaxControlSequence) {
            const unsigned char c = static_cast<unsigned char>(pending_[i]);
            if (c >= 0x40 && c <= 0x7E) {
                take_control_sequence(std::string_view(pending_).substr(2, i - 2), static_cast<char>(c));
                return i + 1;
            }
            if (c < 0x20 || c > 0x3F) {
                // Not a control sequence after all: the ESC alone goes on as input.
                other_ += kEsc;
                return 1;
            }
            ++i;
        }
        if (i >= kMaxControlSequence) {
            other_ += kEsc;
            return 1;
        }
        return 0;
    }
    if (kind == '_' || kind == 'P' || kind == ']') {
        // Ended by ESC \ (or BEL, which OSC answers also use).
        for (std::size_t i = 2; i < pending_.size(); ++i) {
            if (pending_[i] == '\a') {
                take_string_sequence(kind, std::string_view(pending_).substr(2, i - 2));
                return i + 1;
            }
            if (pending_[i] == kEsc && i + 1 < pending_.size()) {
                if (pending_[i + 1] != '\\') return i;  // cut short: drop what came so far
                take_string_sequence(kind, std::string_view(pending_).substr(2, i - 2));
                return i + 2;
            }
        }
        // Unterminated for too long: garbage, dropped.
        return pending_.size() > kMaxStringSequence ? pending_.size() : 0;
    }
    // ESC with any other byte: a key (Alt with a key, or a lone Escape).
    other_.append(pending_, 0, 2);
    return 2;
}

void AnswerParser::take_control_sequence(std::string_view parameters, char final_byte) {
    if (final_byte == 'c' && !parameters.empty() && parameters[0] == '?') {
        answers_.device_attributes = true;
        for (const int n : parameter_numbers(parameters.substr(1)))
            if (n == 4) answers_.sixel = true;
        return;
    }
    if (final_byte == 't') {
        const std::vector<int> n = parameter_numbers(parameters);
        if (n.size() == 3 && believable(n[1]) && believable(n[2])) {
            if (n[0] == 4) {
                answers_.area_height = n[1];
                answers_.area_width = n[2];
                return;
            }
            if (n[0] == 6) {
                answers_.cell_height = n[1];
                answers_.cell_width = n[2];
                return;
            }
        }
        return;  // some other window report: not a key either
    }
    // Not an answer to these queries: a key such as an arrow.
    other_ += kEsc;
    other_ += '[';
    other_.append(parameters);
    other_ += final_byte;
}

void AnswerParser::take_string_sequence(char kind, std::string_view body) {
    if (kind != '_' || body.empty() || body[0] != 'G') return;
    const std::size_t separator = body.find(';');
    if (separator == std::string_view::npos) return;
    const std::string_view keys = body.substr(1, separator - 1);
    const std::string_view message = body.substr(separator + 1);
    bool our_id = false;
    for (std::size_t start = 0; start <= keys.size();) {
        const std::size_t comma = keys.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? keys.size() : comma;
        if (keys.substr(start, end - start) == "i=31") our_id = true;
        start = end + 1;
    }
    if (our_id && message == "OK") answers_.kitty_graphics = true;
}

std::string AnswerParser::take_other_bytes() {
    std::string bytes = std::move(other_);
    other_.clear();
    bytes += pending_;
    pending_.clear();
    return bytes;
}

TerminalAnswers query_terminal(int fd, int timeout_ms, const std::function<std::string(std::string_view)>& wrap,
                               std::string& other_bytes) {
    AnswerParser parser;
    const std::string queries = wrap ? wrap(terminal_query_text()) : terminal_query_text();
    if (!terminal::write_all(fd, queries)) return {};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!parser.done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (pfd.revents & POLLIN) == 0) break;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        parser.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    other_bytes += parser.take_other_bytes();
    return parser.answers();
}

}  // namespace kelvorin::terminal_pictures
