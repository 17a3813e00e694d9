// printf-style formatting into a std::string: the one formatter behind the
// message catalogue's texts and the texts that are not messages (a saved
// file's lines, a table row, a trace line).
#pragma once

#include <cstdarg>
#include <string>

namespace kelvorin {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_va(const char* format, va_list args);

}  // namespace kelvorin
