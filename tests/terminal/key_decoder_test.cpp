/*
 * Checks the terminal key layer and two text helpers. decode_curses_key maps curses codes and wide
 * characters to the program's key codes. decode_key_bytes reads one key from raw bytes and reports
 * how many bytes it used. RawKeys gathers reads of any size, holds unfinished keys and terminal
 * answers, and wait_ms bounds how long the caller waits for the rest. CP437 glyphs must map back
 * to their own codes, and split_view_lines must break text into display lines.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include "core/cp437.h"
#include "core/outside_world.h"
#include "terminal/key_decoder.h"
#include "terminal/raw_keys.h"
#include "terminal/text_view.h"

namespace kelvorin::test {
namespace {

using terminal::decode_curses_key;
using terminal::decode_key_bytes;

TEST(KeyDecoder, CursesKeysAndCharacters) {
    struct Case {
        bool function_key;
        unsigned int value;
        int code;
    };
    // Function keys past F12 and back-tab decode as unknown. Plain 13 and 10 both give Enter, 8
    // and 127 both give Backspace, and an unlisted control such as 1 is unknown. Wide characters
    // become CP437 codes where one exists (U+00E9 to 130, U+2502 to 0xB3) and are unknown
    // otherwise.
    const Case cases[] = {
        {true, KEY_F(1), kKeyF1},       {true, KEY_F(7), kKeyF7},         {true, KEY_F(12), kKeyF12},
        {true, KEY_UP, kKeyUp},         {true, KEY_DOWN, kKeyDown},       {true, KEY_LEFT, kKeyLeft},
        {true, KEY_RIGHT, kKeyRight},   {true, KEY_HOME, kKeyHome},       {true, KEY_END, kKeyEnd},
        {true, KEY_PPAGE, kKeyPageUp},  {true, KEY_NPAGE, kKeyPageDown},  {true, KEY_IC, kKeyInsert},
        {true, KEY_DC, kKeyDelete},     {true, KEY_ENTER, kKeyEnter},     {true, KEY_BACKSPACE, kKeyBackspace},
        {true, KEY_F(13), kKeyUnknown}, {true, KEY_BTAB, kKeyUnknown},
        {false, 13, kKeyEnter},         {false, 10, kKeyEnter},           {false, 8, kKeyBackspace},
        {false, 127, kKeyBackspace},    {false, 9, kKeyTab},              {false, 27, kKeyEscape},
        {false, 4, kKeyCtrlD},          {false, 21, kKeyCtrlU},           {false, 1, kKeyUnknown},
        {false, 'a', 'a'},              {false, ' ', ' '},                {false, 0xE9, 130},  // e acute
        {false, 0x2502, 0xB3},          {false, 0x03C0, 227},             {false, 0x20AC, kKeyUnknown},
        {false, 0xA0, kKeyUnknown},  // CP437 255: not a typed character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_curses_key(c.function_key, c.value), c.code) << c.value;
    }
}

TEST(KeyDecoder, RawTerminalBytes) {
    struct Case {
        const char* bytes;
        int code;
        std::size_t used;
    };
    // used is how many bytes the key took; later bytes stay for the next call, as the x after ESC
    // [ 18 ~ does. ESC ESC gives Escape with one byte used, so the second ESC starts the next key.
    // A DCS answer ends before an ESC that does not begin ESC \, so the arrow key after it is not
    // swallowed.
    const Case cases[] = {
        {"a", 'a', 1},           {"\r", kKeyEnter, 1},       {"\x7f", kKeyBackspace, 1},
        {"\x1b[A", kKeyUp, 3},   {"\x1bOB", kKeyDown, 3},    {"\x1b[1;5C", kKeyRight, 6},
        {"\x1bOP", kKeyF1, 3},   {"\x1b[15~", kKeyF5, 5},    {"\x1b[18~x", kKeyF7, 5},
        {"\x1b[24~", kKeyF12, 5}, {"\x1b[5~", kKeyPageUp, 4}, {"\x1b[3~", kKeyDelete, 4},
        {"\x1b[H", kKeyHome, 3}, {"\x1b[4~", kKeyEnd, 4},    {"\x1b[99~", kKeyUnknown, 5},
        {"\x1bx", kKeyUnknown, 2}, {"\x1b\x1b", kKeyEscape, 1},
        // A late answer of the terminal is one unknown key, to its end.
        {"\x1b_Gi=31;OK\x1b\\a", kKeyUnknown, 12}, {"\x1b]11;rgb:0/0/0\aa", kKeyUnknown, 15},
        {"\x1bP1$r\x1b[A", kKeyUnknown, 5},
        {"\xc3\xa9", 130, 2},    {"\xe2\x82\xac", kKeyUnknown, 3}, {"\xff", kKeyUnknown, 1},
        // Unfinished keys: the caller waits for more (or the Escape delay).
        {"\x1b", 0, 0},          {"\x1b[", 0, 0},            {"\x1b[1;5", 0, 0},   {"\xc3", 0, 0},
        {"\x1b_Gi=31;AAAA", 0, 0}, {"\x1b_G\x1b", 0, 0},
    };
    for (const Case& c : cases) {
        const auto key = decode_key_bytes(c.bytes);
        EXPECT_EQ(key.used, c.used) << c.bytes;
        // With used 0 the key is unfinished and its code means nothing, so the code is checked
        // only for finished keys.
        if (c.used > 0) {
            EXPECT_EQ(key.code, c.code) << c.bytes;
        }
    }
}

// Raw bytes as they come in reads: keys whole or split, a lone Escape only
// once nothing followed it, an answer held as its opening and last byte, and
// an endless control sequence never held past a bound.
TEST(RawKeys, KeysFromReadsOfAnySize) {
    terminal::RawKeys keys;
    // The trailing ESC [ is an unfinished key, so next gives 'a' and then nothing. wait_ms cuts an
    // endless wait (-1) down to the Escape delay while that key is held.
    keys.add("a\x1b[");
    EXPECT_EQ(keys.next(), 'a');
    EXPECT_EQ(keys.next(), std::nullopt);
    EXPECT_EQ(keys.wait_ms(-1), terminal::kEscapeWaitMs);
    keys.add("A\x1b");
    EXPECT_EQ(keys.next(), kKeyUp);
    EXPECT_EQ(keys.next(), std::nullopt);
    // quiet is called once the wait passed with no new byte; the held lone ESC then becomes
    // Escape. With nothing held, wait_ms hands back the caller's 250 unchanged.
    EXPECT_EQ(keys.quiet(), kKeyEscape);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(keys.wait_ms(250), 250);

    // An answer of 5000 payload bytes must not be held whole: at most 3 bytes stay held, and the
    // wait becomes the answer delay.
    keys.add("\x1b_Gi=31;" + std::string(5000, 'A'));
    EXPECT_EQ(keys.next(), std::nullopt);
    EXPECT_EQ(keys.wait_ms(-1), terminal::kAnswerWaitMs);
    EXPECT_LE(keys.held(), 3u);
    keys.add("A\x1b");
    EXPECT_EQ(keys.wait_ms(-1), terminal::kAnswerWaitMs);
    keys.add("\\x");
    EXPECT_EQ(keys.next(), kKeyUnknown);
    EXPECT_EQ(keys.next(), 'x');

    // A control sequence of 200 parameter bytes with no final byte is given up as one unknown key,
    // and nothing stays held.
    keys.add("\x1b[" + std::string(200, '1'));
    EXPECT_EQ(keys.next(), kKeyUnknown);
    EXPECT_TRUE(keys.empty());
}

TEST(Cp437, EveryGlyphMapsBackToItsCode) {
    // Codes 32 to 254 must round-trip, with 127 skipped. 255 stays outside the loop, since U+00A0
    // is not decoded as a typed key.
    for (int code = 32; code < 255; ++code) {
        if (code == 127) continue;
        EXPECT_EQ(console::unicode_to_cp437(console::cp437_to_unicode(static_cast<std::uint8_t>(code))), code);
    }
}

TEST(TextView, SplitsLinesAndExpandsTabs) {
    // A tab pads to the next multiple of 8 columns ("a" plus 7 spaces). CR LF ends a line just as
    // LF does, and a final newline adds no empty line.
    EXPECT_EQ(terminal::split_view_lines("a\tb\n12\r\n"), (std::vector<std::string>{"a       b", "12"}));
    EXPECT_EQ(terminal::split_view_lines("x"), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace kelvorin::test
