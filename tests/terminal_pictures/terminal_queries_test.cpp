/*
 * Tests the parsing of terminal answers, the query round trip over a socket, reading the
 * background colour and tmux wrapping. AnswerParser is fed answer bytes whole or one byte at a
 * time. Its feed returns whether the device attributes answer has arrived, answers() holds the
 * parsed values, and take_other_bytes() returns typed keys that belong to no escape sequence.
 * query_terminal runs against FakeTerminal, a socket pair whose thread reads the queries up to the
 * plain device attributes request and then answers in two writes. The tmux tests check Escape
 * doubling and parsing of the tmux server's reply.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "terminal_pictures/terminal_graphics.h"
#include "terminal_pictures/terminal_queries.h"
#include "terminal_pictures/tmux_passthrough.h"

namespace kelvorin::terminal_pictures {
namespace {

// One captured reply and what parsing it must give. As expect_answers compares them, the expected
// values run: area width, area height, cell width, cell height, then the device attributes, sixel
// and kitty flags, then sixel width, sixel height and colour registers. So "\x1b[4;600;968t",
// which gives height before width, means 968 wide and 600 high.
struct Recorded {
    const char* terminal;
    std::string bytes;
    TerminalAnswers expected;
};

// Answers as terminals give them to the queries, in one piece.
const Recorded kRecorded[] = {
    {"xterm -ti vt340",
     "\x1b[4;600;968t\x1b[6;15;8t\x1b[?63;1;2;4;6;9;15;16;22;28c",
     {968, 600, 8, 15, true, true, false}},
    // xterm 379 as it answers by default: no window sizes, the largest sixel
    // image within its window and its 1000 x 1000 limit, 1024 registers.
    {"xterm -ti vt340, 140 x 45 cells of 11 points",
     "\x1b[?2;0;1000;855S\x1b[?1;0;1024S\x1b[?63;1;2;4;6;9;15;16;22;28c",
     {0, 0, 0, 0, true, true, false, 1000, 855, 1024}},
    {"sixel limit refused, registers failed",
     "\x1b[?2;3;0S\x1b[?1;2;0S\x1b[?62;4c", {0, 0, 0, 0, true, true, false, 0, 0, 0}},
    {"sixel limit malformed", "\x1b[?2;0;1000S\x1b[?2;0;1000;1000;7S\x1b[?2;0;;800S\x1b[?1;0S\x1b[?1;0;16;16S\x1b[?62;4c",
     {0, 0, 0, 0, true, true, false, 0, 0, 0}},
    {"sixel limit absurd", "\x1b[?2;0;0;0S\x1b[?2;0;99999999;1000S\x1b[?1;0;0S\x1b[?1;0;99999999999S\x1b[?62;4c",
     {0, 0, 0, 0, true, true, false, 0, 0, 0}},
    {"xterm default", "\x1b[4;600;968t\x1b[6;15;8t\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     {968, 600, 8, 15, true, false, false}},
    {"kitty", "\x1b[4;1200;1600t\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?62;c", {1600, 1200, 10, 20, true, false, true}},
    {"foot", "\x1b[4;720;1280t\x1b[6;18;9t\x1b[?62;4;22c", {1280, 720, 9, 18, true, true, false}},
    {"kitty protocol refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", {0, 0, 0, 0, true, false, false}},
    {"only device attributes", "\x1b[?1;2c", {0, 0, 0, 0, true, false, false}},
    {"never answers", "", {0, 0, 0, 0, false, false, false}},
    {"zero and absurd sizes", "\x1b[4;0;0t\x1b[6;99999999;8t\x1b[4;;t\x1b[?62c", {0, 0, 0, 0, true, false, false}},
    {"kitty answer for another image", "\x1b_Gi=3;OK\x1b\\\x1b[?62c", {0, 0, 0, 0, true, false, false}},
};

// Compares field by field, so a failure names both the field and the recorded case.
void expect_answers(const TerminalAnswers& got, const TerminalAnswers& want, const std::string& what) {
    EXPECT_EQ(got.area_width, want.area_width) << what;
    EXPECT_EQ(got.area_height, want.area_height) << what;
    EXPECT_EQ(got.cell_width, want.cell_width) << what;
    EXPECT_EQ(got.cell_height, want.cell_height) << what;
    EXPECT_EQ(got.device_attributes, want.device_attributes) << what;
    EXPECT_EQ(got.sixel, want.sixel) << what;
    EXPECT_EQ(got.kitty_graphics, want.kitty_graphics) << what;
    EXPECT_EQ(got.sixel_max_width, want.sixel_max_width) << what;
    EXPECT_EQ(got.sixel_max_height, want.sixel_max_height) << what;
    EXPECT_EQ(got.colour_registers, want.colour_registers) << what;
}

// Every recording must give the same answers whether it arrives whole or byte by byte, and must
// leave no bytes for the keyboard. For the whole feed, the return value must match
// device_attributes.
TEST(TerminalQueries, RecordedAnswersWholeAndInPieces) {
    for (const Recorded& r : kRecorded) {
        AnswerParser whole;
        EXPECT_EQ(whole.feed(r.bytes), r.expected.device_attributes) << r.terminal;
        expect_answers(whole.answers(), r.expected, r.terminal);
        EXPECT_EQ(whole.take_other_bytes(), "") << r.terminal;

        // The same bytes one at a time, as a slow line delivers them.
        AnswerParser pieces;
        // A one-byte view of a local char, so the parser has to keep each partial sequence between
        // calls.
        for (const char c : r.bytes) pieces.feed(std::string_view(&c, 1));
        expect_answers(pieces.answers(), r.expected, std::string(r.terminal) + " in pieces");
        EXPECT_EQ(pieces.take_other_bytes(), "") << r.terminal;
    }
}

// Channels of one to four hex digits are scaled to 0..255. For example "ffff" gives 255, "2b2b"
// gives 43, "fd" gives 253 and the single digit "8" gives 136, the same as "88". Any other shape
// leaves the colour unknown and zero.
TEST(TerminalQueries, TheBackgroundColourIsReadFromItsAnswer) {
    struct Case {
        const char* what;
        std::string bytes;
        bool known;
        int r, g, b;
    } cases[] = {
        {"xterm white, ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b[?62c", true, 255, 255, 255},
        {"dark, BEL", "\x1b]11;rgb:0000/2b2b/3636\x07\x1b[?62c", true, 0, 43, 54},
        {"two digits a channel", "\x1b]11;rgb:fd/f6/e3\x1b\\\x1b[?62c", true, 253, 246, 227},
        {"one digit", "\x1b]11;rgb:f/8/0\x1b\\\x1b[?62c", true, 255, 136, 0},
        {"none", "\x1b[?62c", false, 0, 0, 0},
        {"not hex", "\x1b]11;rgb:zzzz/0000/0000\x1b\\\x1b[?62c", false, 0, 0, 0},
        {"two channels", "\x1b]11;rgb:ffff/ffff\x1b\\\x1b[?62c", false, 0, 0, 0},
        {"four channels", "\x1b]11;rgb:1/2/3/4\x1b\\\x1b[?62c", false, 0, 0, 0},
        {"five digits", "\x1b]11;rgb:fffff/0/0\x1b\\\x1b[?62c", false, 0, 0, 0},
        {"another colour", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\\x1b[?62c", false, 0, 0, 0},
        {"another form", "\x1b]11;#ffffff\x1b\\\x1b[?62c", false, 0, 0, 0},
    };
    // Each case ends with "\x1b[?62c", so done() must hold even when the colour answer is
    // rejected.
    for (const Case& c : cases) {
        AnswerParser parser;
        for (const char byte : c.bytes) parser.feed(std::string_view(&byte, 1));
        const TerminalAnswers& a = parser.answers();
        EXPECT_TRUE(parser.done()) << c.what;
        EXPECT_EQ(a.background_known, c.known) << c.what;
        EXPECT_EQ(a.background_red, c.r) << c.what;
        EXPECT_EQ(a.background_green, c.g) << c.what;
        EXPECT_EQ(a.background_blue, c.b) << c.what;
        EXPECT_EQ(parser.take_other_bytes(), "") << c.what;
    }
    // The queries sent must include the background colour question, ended by ST.
    EXPECT_NE(terminal_query_text().find("\x1b]11;?\x1b\\"), std::string::npos);
    // Light where black stands out more than white.
    TerminalAnswers light, dark;
    // A grey of 200 counts as light and one of 80 as dark. An unknown background (default
    // TerminalAnswers) never counts as light.
    light.background_known = dark.background_known = true;
    light.background_red = light.background_green = light.background_blue = 200;
    dark.background_red = dark.background_green = dark.background_blue = 80;
    EXPECT_TRUE(choose_graphics(PictureMode::TextCells, TmuxState{}, light, 80, 25).light_background);
    EXPECT_FALSE(choose_graphics(PictureMode::TextCells, TmuxState{}, dark, 80, 25).light_background);
    EXPECT_FALSE(choose_graphics(PictureMode::TextCells, TmuxState{}, TerminalAnswers{}, 80, 25).light_background);
}

// "q" arrives before the answers, "w" after the window size and "e" after the device attributes;
// all three are kept in that order. The size answer is split across feeds as "9" and "68t" and
// must still read as 968.
TEST(TerminalQueries, PlainKeysTypedDuringTheQueriesAreKeptInOrder) {
    AnswerParser parser;
    parser.feed("q\x1b[4;600;9");
    parser.feed("68tw\x1b[A\x1b");
    parser.feed("x\x1b[?62;4ce");
    EXPECT_TRUE(parser.done());
    EXPECT_EQ(parser.answers().area_width, 968);
    EXPECT_TRUE(parser.answers().sixel);
    // Whatever begins with an Escape counts as an answer: an arrow or Alt
    // with a key typed just then is dropped with the answers.
    EXPECT_EQ(parser.take_other_bytes(), "qwe");

    // A lone trailing Escape is held back as a possible answer start, so only "a" is handed on.
    AnswerParser unfinished;
    unfinished.feed("a\x1b");
    EXPECT_EQ(unfinished.take_other_bytes(), "a");
}

// Garbage in answers, fed whole and one byte at a time: none of it is taken
// as an answer or reaches the keyboard, and the answers after it still count.
TEST(TerminalQueries, AnswersOfAnyLengthAndShapeAreDiscardedWhole) {
    // 100000 bytes, to show that no length of answer is cut off or leaks out.
    const std::string big(100000, 'A');
    // keys is what take_other_bytes must return. cell_width and kitty show whether a real answer
    // that follows the garbage still counts.
    struct Case { const char* what; std::string bytes; std::string keys; int cell_width; bool kitty; } cases[] = {
        {"image answer of 100 KB", "\x1b_Gi=31;" + big + "\x1b\\k\x1b[6;16;8t\x1b[?62c", "k", 8, false},
        {"image answer ended by BEL", "\x1b_Gi=31;OK\a\x1b[?62c", "", 0, true},
        {"image answer cut short by the next", "\x1b_Gi=31;OK" + big + "\x1b[6;16;8t\x1b[?62c", "", 8, false},
        {"control sequence of 100 KB", "\x1b[" + std::string(100000, '1') + "t\x1b[?62c", "", 0, false},
        {"bytes with no place in a sequence", std::string("\x1b[6;\x01\xff\r\n16;8tz\x1b[?62c"), "z", 0, false},
        {"cancelled sequence", "\x1b[6;16\x18y\x1b[?62c", "y", 0, false},
        {"two-byte and intermediate sequences", "\x1bO\x1b(B\x1b#8\x1b" "7\x1bOPa\x1b[?62c", "a", 0, false},
        {"other string sequences", "\x1bP1$r0m\x1b\\\x1b]11;rgb:0/0/0\a\x1bXsos\x1b\\\x1b^pm\x1b\\b\x1b[?62c", "b", 0,
         false},
        {"zero, negative and overflowing sizes",
         "\x1b[6;0;0t\x1b[6;-8;-16t\x1b[6;99999999999999999999;8t\x1b[6;16t\x1b[6;;8t\x1b[?62c", "", 0, false},
        {"truncated answer before the device attributes", "\x1b[6;16;8\x1b[?62c", "", 0, false},
    };
    // Every case ends with "\x1b[?62c", so feeding it whole must return true.
    for (const Case& c : cases) {
        AnswerParser whole;
        EXPECT_TRUE(whole.feed(c.bytes)) << c.what;
        EXPECT_EQ(whole.take_other_bytes(), c.keys) << c.what;
        EXPECT_EQ(whole.answers().cell_width, c.cell_width) << c.what;
        EXPECT_EQ(whole.answers().kitty_graphics, c.kitty) << c.what;
        AnswerParser pieces;
        for (const char byte : c.bytes) pieces.feed(std::string_view(&byte, 1));
        EXPECT_EQ(pieces.take_other_bytes(), c.keys) << c.what << " in pieces";
        EXPECT_EQ(pieces.answers().cell_width, c.cell_width) << c.what << " in pieces";
    }

    // An answer not ended when the wait ends is dropped, however long; its
    // opening is handed on, for the keyboard to drop the rest as it comes.
    AnswerParser unterminated;
    // The answer never ends. Only the typed "t" and the opening "\x1b_" are handed on, and the 100
    // KB body is dropped.
    unterminated.feed("t\x1b_Gi=31;" + big);
    EXPECT_FALSE(unterminated.done());
    EXPECT_EQ(unterminated.take_other_bytes(), "t\x1b_");
    AnswerParser cut_at_escape;
    // A DCS cut at its final Escape gives back its opening and that Escape, not its body.
    cut_at_escape.feed("\x1bP1$r0m\x1b");
    EXPECT_EQ(cut_at_escape.take_other_bytes(), "\x1bP\x1b");
    AnswerParser cut_in_control;
    // An unfinished control sequence is dropped whole, so only "u" remains.
    cut_in_control.feed("u\x1b[6;16");
    EXPECT_EQ(cut_in_control.take_other_bytes(), "u");
}

// A terminal at the other end of a socket pair.
class FakeTerminal {
public:
    // fds_[0] is the program's end and fds_[1] is the terminal's end.
    FakeTerminal() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
    // Joins the answering thread before closing, so both descriptors stay open while it reads and
    // writes.
    ~FakeTerminal() {
        if (answerer_.joinable()) answerer_.join();
        close(fds_[0]);
        close(fds_[1]);
    }
    int program_side() const { return fds_[0]; }
    // Reads the queries, then sends the answer in two pieces.
    void answer_with(std::string answer) {
        // answer is captured by copy so it outlives the caller. The thread reads until the plain
        // device attributes request "\x1b[c" has arrived, and stops early on end of file or error.
        answerer_ = std::thread([this, answer] {
            char buffer[512];
            std::string got;
            while (got.find("\x1b[c") == std::string::npos) {
                const ssize_t n = read(fds_[1], buffer, sizeof buffer);
                if (n <= 0) return;
                got.append(buffer, static_cast<size_t>(n));
            }
            // Recorded so tests can check which queries were sent and in what order.
            queries = got;
            // Split in half with a 5 ms pause, so query_terminal must put one answer together from
            // more than one read.
            const size_t half = answer.size() / 2;
            (void)!write(fds_[1], answer.data(), half);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            (void)!write(fds_[1], answer.data() + half, answer.size() - half);
        });
    }
    // Filled in by the answering thread with everything read before it answered.
    std::string queries;

private:
    int fds_[2];
    std::thread answerer_;
};

// Elapsed wall time in fractional milliseconds, on the steady clock so clock changes cannot skew
// it.
double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The timeout is 5000 ms, but the device attributes answer must end the wait long before 2000 ms.
TEST(TerminalQueries, AnsweringTerminalEndsTheWaitAtItsDeviceAttributes) {
    FakeTerminal terminal;
    terminal.answer_with("\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?62;cz");
    std::string other;
    const auto start = std::chrono::steady_clock::now();
    const TerminalAnswers answers = query_terminal(terminal.program_side(), 5000, {}, other);
    EXPECT_LT(milliseconds_since(start), 2000);
    EXPECT_TRUE(answers.kitty_graphics);
    EXPECT_EQ(answers.cell_width, 10);
    EXPECT_TRUE(answers.device_attributes);
    (void)other;  // "z" may or may not have been read with the rest
}

// No answer is ever written, so the call lasts the whole 100 ms and leaves every answer empty.
TEST(TerminalQueries, SilentTerminalCostsTheTimeoutOnly) {
    FakeTerminal terminal;
    std::string other;
    const auto start = std::chrono::steady_clock::now();
    const TerminalAnswers answers = query_terminal(terminal.program_side(), 100, {}, other);
    const double elapsed = milliseconds_since(start);
    EXPECT_GE(elapsed, 95);
    EXPECT_LT(elapsed, 1000);
    EXPECT_FALSE(answers.device_attributes);
    EXPECT_EQ(answers.area_width, 0);
}

// The wrapping function is applied to the query text, so the bytes sent must open with the tmux
// DCS, a doubled Escape and then the window size query "\x1b[14t".
TEST(TerminalQueries, QueriesGoThroughTheWrapping) {
    FakeTerminal terminal;
    terminal.answer_with("\x1b[?62;4c");
    std::string other;
    const TerminalAnswers answers = query_terminal(
        terminal.program_side(), 5000, [](std::string_view text) { return wrap_for_tmux(text); }, other);
    EXPECT_TRUE(answers.sixel);
    EXPECT_EQ(terminal.queries.rfind("\x1bPtmux;\x1b\x1b[14t", 0), 0u) << terminal.queries;
}

// The sixel limit and register queries must be sent before "\x1b[c"; otherwise the wait could end
// before they are answered.
TEST(TerminalQueries, SixelLimitAndRegistersAreAskedWithTheOtherQuestions) {
    FakeTerminal terminal;
    terminal.answer_with("\x1b[?2;0;1000;1000S\x1b[?1;0;1024S\x1b[?63;4c");
    std::string other;
    const TerminalAnswers answers = query_terminal(terminal.program_side(), 5000, {}, other);
    EXPECT_EQ(answers.sixel_max_width, 1000);
    EXPECT_EQ(answers.sixel_max_height, 1000);
    EXPECT_EQ(answers.colour_registers, 1024);
    // Asked in one go with the rest, before the device attributes that end the wait.
    const std::size_t limit = terminal.queries.find("\x1b[?2;1;0S");
    const std::size_t registers = terminal.queries.find("\x1b[?1;1;0S");
    ASSERT_NE(limit, std::string::npos) << terminal.queries;
    ASSERT_NE(registers, std::string::npos) << terminal.queries;
    EXPECT_LT(limit, terminal.queries.find("\x1b[c"));
    EXPECT_LT(registers, terminal.queries.find("\x1b[c"));
}

// Inside "\x1bPtmux;" every Escape is doubled, and one ST closes the wrapping. An empty text gives
// only the wrapper.
TEST(TmuxPassthrough, EveryEscapeIsDoubledInsideOneWrapping) {
    EXPECT_EQ(wrap_for_tmux("\x1b_Ga=T;AAAA\x1b\\"), "\x1bPtmux;\x1b\x1b_Ga=T;AAAA\x1b\x1b\\\x1b\\");
    EXPECT_EQ(wrap_for_tmux(""), "\x1bPtmux;\x1b\\");
    // In a picture's text each image sequence is wrapped on its own; cursor
    // moves stay for tmux.
    EXPECT_EQ(wrap_images_for_tmux("\x1b[2;3H\x1b_Ga=T;A\x1b\\\x1b[3;3H\x1bPq#0!5~\x1b\\\x1b]1337;F\a"),
              "\x1b[2;3H\x1bPtmux;\x1b\x1b_Ga=T;A\x1b\x1b\\\x1b\\\x1b[3;3H"
              "\x1bPtmux;\x1b\x1bPq#0!5~\x1b\x1b\\\x1b\\\x1bPtmux;\x1b\x1b]1337;F\a\x1b\\");
}

// The first line is the passthrough setting, where "on" and "all" count as on. The second line
// holds the outer terminal name and type, split by a tab. An empty answer still counts as inside
// tmux, while ask_tmux("") does not.
TEST(TmuxPassthrough, ServerAnswerGivesPassthroughAndOuterTerminal) {
    struct Case { const char* answer; bool passthrough; const char* term; const char* type; } cases[] = {
        {"on\nxterm-kitty\tkitty(0.26.5)\n", true, "xterm-kitty", "kitty(0.26.5)"},
        {"all\nfoot\t\n", true, "foot", ""},
        {"off\nxterm-256color\tXTerm(380)\n", false, "xterm-256color", "XTerm(380)"},
        {"", false, "", ""},  // tmux too old to know the option, or not answering
    };
    for (const Case& c : cases) {
        const TmuxState state = parse_tmux_answer(c.answer);
        EXPECT_TRUE(state.inside);
        EXPECT_EQ(state.passthrough, c.passthrough) << c.answer;
        EXPECT_EQ(state.outer_term, c.term) << c.answer;
        EXPECT_EQ(state.outer_type, c.type) << c.answer;
    }
    EXPECT_FALSE(ask_tmux("").inside);
}

}  // namespace
}  // namespace kelvorin::terminal_pictures
