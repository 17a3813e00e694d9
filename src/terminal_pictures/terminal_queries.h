// Asking the terminal what it can show: its text area and cell size in
// pixels (XTWINOPS `CSI 14 t`, `CSI 16 t`), sixel graphics (primary device
// attributes listing 4), the largest sixel image it shows and its number
// of colour registers (XTSMGRAPHICS `CSI ? 2 ; 1 ; 0 S` and
// `CSI ? 1 ; 1 ; 0 S`: xterm drops a larger image whole), kitty graphics
// (the kitty query answered OK) and its background colour (OSC 11,
// answered `OSC 11 ; rgb:R/G/B`, each of 1 to 4 hex digits).
//
// The queries end with `CSI c`, which every terminal answers: once that
// answer has come, nothing more will, so a terminal that ignores the other
// queries costs one round trip, and one that answers nothing at all costs
// the timeout. AnswerParser reads the answers from raw tty bytes, in any
// pieces. The answers are data, never trusted: every escape sequence is
// read to its end whatever its length, and all of it is discarded, whether
// it was understood, malformed or no answer at all; only plain bytes
// outside any sequence (keys typed meanwhile) are kept, in order, for the
// keyboard. query_terminal does the I/O and never blocks longer than its
// timeout.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kelvorin::terminal_pictures {

struct TerminalAnswers {
    // Text area and one cell in pixels; 0 when not answered.
    int area_width = 0, area_height = 0;
    int cell_width = 0, cell_height = 0;
    // The primary device attributes answer arrived (the queries are over).
    bool device_attributes = false;
    bool sixel = false;
    bool kitty_graphics = false;
    // The largest sixel image in pixels and the number of colour
    // registers, as answered with success; 0 when not answered.
    int sixel_max_width = 0, sixel_max_height = 0;
    int colour_registers = 0;
    // The background colour, 8 bits a channel, when answered.
    bool background_known = false;
    int background_red = 0, background_green = 0, background_blue = 0;
};

// The queries, in the order they are sent, `CSI c` last.
std::string terminal_query_text();

class AnswerParser {
public:
    // Takes the next bytes read from the tty; true once the device
    // attributes answer has been seen.
    bool feed(std::string_view bytes);
    bool done() const { return answers_.device_attributes; }
    // Inside a sequence that has not ended yet.
    bool in_sequence() const { return state_ != State::Ground; }
    const TerminalAnswers& answers() const { return answers_; }
    // Bytes that belonged to no sequence, in the order they came. A
    // sequence still unfinished is dropped; when it is a string sequence,
    // its opening (ESC and its kind) ends the bytes, so that the keyboard
    // drops the rest of it as that arrives.
    std::string take_other_bytes();

private:
    enum class State { Ground, Escape, EscapeIntermediate, SingleShift, Control, String, StringEscape };
    void take(char byte);
    void take_escape(char byte);
    void take_control(char byte);
    void take_string(char byte);
    void answer_control_sequence(std::string_view parameters, char final_byte);
    void answer_string_sequence(char kind, std::string_view body);
    void answer_background(std::string_view body);

    TerminalAnswers answers_;
    State state_ = State::Ground;
    // The sequence being read: its kind (the byte after ESC) and as much of
    // its body as is worth parsing; a longer one is read on but not parsed.
    char kind_ = 0;
    std::string body_;
    bool unparsable_ = false;
    std::string other_;
};

// Writes the queries (each passed through wrap first, the identity when
// empty) to fd and reads answers until the device attributes answer, and any
// sequence begun after it has ended, or timeout_ms. Bytes that were no
// answer are appended to other_bytes.
TerminalAnswers query_terminal(int fd, int timeout_ms, const std::function<std::string(std::string_view)>& wrap,
                               std::string& other_bytes);

}  // namespace kelvorin::terminal_pictures
