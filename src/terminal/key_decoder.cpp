#include "terminal/key_decoder.h"

#include <curses.h>

#include "core/cp437.h"
#include "core/outside_world.h"

namespace kelvorin::terminal {
namespace {

// "ESC [ n ~" sequences by their number n.
int tilde_key(int number) {
    switch (number) {
        case 1: case 7: return kKeyHome;
        case 2: return kKeyInsert;
        case 3: return kKeyDelete;
        case 4: case 8: return kKeyEnd;
        case 5: return kKeyPageUp;
        case 6: return kKeyPageDown;
        case 11: return kKeyF1;
        case 12: return kKeyF2;
        case 13: return kKeyF3;
        case 14: return kKeyF4;
        case 15: return kKeyF5;
        case 17: return kKeyF6;
        case 18: return kKeyF7;
        case 19: return kKeyF8;
        case 20: return kKeyF9;
        case 21: return kKeyF10;
        case 23: return kKeyF11;
        case 24: return kKeyF12;
        default: return kKeyUnknown;
    }
}

// The final letter of "ESC [ ... x" or "ESC O x".
int letter_key(char letter) {
    switch (letter) {
        case 'A': return kKeyUp;
        case 'B': return kKeyDown;
        case 'C': return kKeyRight;
        case 'D': return kKeyLeft;
        case 'H': return kKeyHome;
        case 'F': return kKeyEnd;
        case 'M': return kKeyEnter;  // keypad Enter in application mode
        case 'P': return kKeyF1;
        case 'Q': return kKeyF2;
        case 'R': return kKeyF3;
        case 'S': return kKeyF4;
        default: return kKeyUnknown;
    }
}

// The end of the string sequence at the front of bytes (after its BEL or
// ESC \, or before an ESC that cuts it short), 0 when it has not ended yet.
std::size_t string_sequence_end(std::string_view bytes) {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] == '\a') return i + 1;
        if (bytes[i] == 27 && i + 1 < bytes.size()) return bytes[i + 1] == '\\' ? i + 2 : i;
    }
    return 0;
}

}  // namespace

bool starts_string_sequence(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 27) return false;
    const char kind = bytes[1];
    return kind == '_' || kind == 'P' || kind == ']' || kind == 'X' || kind == '^';
}

int decode_character(char32_t character) {
    switch (character) {
        case 13: case 10: return kKeyEnter;
        case 8: case 127: return kKeyBackspace;
        case 9: return kKeyTab;
        case 27: return kKeyEscape;
        case 4: return kKeyCtrlD;
        case 21: return kKeyCtrlU;
        default: break;
    }
    if (character < 32) return kKeyUnknown;
    const int code = console::unicode_to_cp437(character);
    // CP437 255 is a non-breaking space, which the editor does not take.
    if (code < 32 || code > 254) return kKeyUnknown;
    return code;
}

int decode_curses_key(bool is_function_key, unsigned int value) {
    // Keys come from curses keypad mode (raw escape sequences while a picture is shown), mapped here.
    if (!is_function_key) return decode_character(static_cast<char32_t>(value));
    const int key = static_cast<int>(value);
    if (key >= KEY_F(1) && key <= KEY_F(12)) return kKeyF1 + (key - KEY_F(1));
    switch (key) {
        case KEY_ENTER: return kKeyEnter;
        case KEY_BACKSPACE: return kKeyBackspace;
        case KEY_LEFT: return kKeyLeft;
        case KEY_RIGHT: return kKeyRight;
        case KEY_UP: return kKeyUp;
        case KEY_DOWN: return kKeyDown;
        case KEY_PPAGE: return kKeyPageUp;
        case KEY_NPAGE: return kKeyPageDown;
        case KEY_HOME: return kKeyHome;
        case KEY_END: return kKeyEnd;
        case KEY_DC: return kKeyDelete;
        case KEY_IC: return kKeyInsert;
        default: return kKeyUnknown;
    }
}

DecodedKey decode_key_bytes(std::string_view bytes) {
    if (bytes.empty()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    if (first == 27) {
        if (bytes.size() < 2) return {};
        if (starts_string_sequence(bytes)) return {kKeyUnknown, string_sequence_end(bytes)};
        if (bytes[1] == '[') {
            // Control sequence: parameters and intermediates, then a final byte.
            std::size_t i = 2;
            while (i < bytes.size() && byte(i) >= 0x20 && byte(i) <= 0x3F) ++i;
            if (i >= bytes.size()) return {};
            const char final_byte = bytes[i];
            if (final_byte == '~') {
                int number = 0;
                for (std::size_t j = 2; j < i && bytes[j] >= '0' && bytes[j] <= '9'; ++j) {
                    number = number * 10 + (bytes[j] - '0');
                    if (number > 1000) break;
                }
                return {tilde_key(number), i + 1};
            }
            return {letter_key(final_byte), i + 1};
        }
        if (bytes[1] == 'O') {
            if (bytes.size() < 3) return {};
            return {letter_key(bytes[2]), 3};
        }
        if (byte(1) == 27) return {kKeyEscape, 1};
        // Alt with a key: not an editor key.
        return {kKeyUnknown, 2};
    }
    if (first < 0x80) return {decode_character(first), 1};
    // UTF-8.
    std::size_t length = 0;
    char32_t value = 0;
    if ((first & 0xE0) == 0xC0) { length = 2; value = first & 0x1F; }
    else if ((first & 0xF0) == 0xE0) { length = 3; value = first & 0x0F; }
    else if ((first & 0xF8) == 0xF0) { length = 4; value = first & 0x07; }
    else return {kKeyUnknown, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {};
        if ((byte(i) & 0xC0) != 0x80) return {kKeyUnknown, i};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return {decode_character(value), length};
}

}  // namespace kelvorin::terminal
