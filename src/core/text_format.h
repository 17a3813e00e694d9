// printf-style formatting into a std::string: the one formatter behind the
// message catalogue's texts and the texts that are not messages (a saved
// file's lines, a table row, a trace line). visible_text makes text that
// came from input safe to show on a terminal.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace kelvorin {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_va(const char* format, va_list args);

// The text with its control characters shown in caret form (ESC as "^[",
// DEL as "^?") and the C1 controls written in UTF-8 as "\u009B", so that an
// escape sequence in a title or a file name shows as text instead of acting
// on the terminal. Tabs, and all other bytes, stay as they are.
std::string visible_text(std::string_view text);

}  // namespace kelvorin
