/*
 * Formats printf-style text by first measuring it with a null buffer and then writing into a
 * string of exactly that size. visible_text rewrites control bytes one at a time.
 */
#include "core/text_format.h"

#include <cstdio>

namespace kelvorin {

std::string format_text_va(const char* format, va_list args) {
    va_list copy;
    // The measuring call consumes its va_list, so it works on a copy and args stays usable for the
    // real write.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // Size plus one leaves room for the NUL that vsnprintf writes. A length of zero or below
        // leaves text empty.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text_va(format, args);
    va_end(args);
    return text;
}

std::string visible_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            shown += '^';
            // XOR 0x40 turns ESC (0x1B) into '[' and DEL (0x7F) into '?'.
            shown += static_cast<char>(byte ^ 0x40);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            shown += format_text("\\u%04X", static_cast<unsigned char>(text[++i]));
        } else {
            shown += text[i];
        }
    }
    return shown;
}

}  // namespace kelvorin
