/*
 * Reads raw keys until one is an editor code or kKeyClosed, beeping on each other key.
 */
#include "console/key_reader.h"

namespace kelvorin::console {

bool is_editor_code(int code) {
    return (code >= 32 && code <= 254) || (code >= kKeyEnter && code <= kKeyCtrlU);
}

int KeyReader::read_key() {
    for (;;) {
        const int code = keyboard_.read_raw_key();
        // kKeyClosed returns at once, so ended input cannot loop forever.
        if (code == kKeyClosed || is_editor_code(code)) return code;
        bell_.beep();
    }
}

}  // namespace kelvorin::console
