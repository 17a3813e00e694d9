// Turning terminal input into the editor's key codes (core/outside_world.h).
//
// decode_curses_key maps one result of ncurses' wget_wch (keypad mode):
// function keys, arrows, Home/End, Page Up/Down, Insert/Delete, Backspace as
// ^H, DEL or KEY_BACKSPACE, Enter as CR, LF or KEY_ENTER, Tab, Escape, ^D,
// ^U, and characters as their CP437 code; anything else is kKeyUnknown.
// decode_key_bytes does the same for raw tty bytes (used while curses is
// left for a picture): it decodes one key from the front of the bytes and
// says how many it used, 0 when the bytes so far are only the start of a key
// (a lone Escape is reported that way: the caller decides after a short wait).
// A string sequence (ESC _, ESC P, ESC ], ESC X, ESC ^: a terminal's answer
// that came late) is one unknown key, however long, ended by BEL or ESC \.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvorin::terminal {

// is_function_key: wget_wch returned KEY_CODE_YES.
int decode_curses_key(bool is_function_key, unsigned int value);

// A character typed (a Unicode code point below 0x110000) as an editor code.
int decode_character(char32_t character);

struct DecodedKey {
    int code = 0;
    std::size_t used = 0;  // 0: need more bytes
};
DecodedKey decode_key_bytes(std::string_view bytes);

// Whether the bytes begin a string sequence.
bool starts_string_sequence(std::string_view bytes);

}  // namespace kelvorin::terminal
