#include "core/message_catalogue.h"

#include <cstdarg>

#include "core/messages.h"

namespace kelvorin::message_format {

void format_does_not_match_arguments() {}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = format_text_va(format, args);
    va_end(args);
    return text;
}

}  // namespace kelvorin::message_format
