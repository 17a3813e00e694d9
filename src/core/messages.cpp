#include "core/messages.h"

#include <cstdarg>
#include <cstdio>

namespace kelvorin {

void RecordingMessages::show_message(std::string_view text) {
    lines_ = {std::string(text), "", ""};
    log_.emplace_back(text);
    set_message_shown(true);
}

void RecordingMessages::show_message2(std::string_view text) {
    lines_[1] = std::string(text);
    log_.emplace_back(text);
    set_message_shown(true);
}

void RecordingMessages::show_message3(std::string_view text) {
    lines_[2] = std::string(text);
    log_.emplace_back(text);
    set_message_shown(true);
}

void RecordingMessages::clear_messages() {
    lines_ = {"", "", ""};
    set_message_shown(false);
}

std::string RecordingMessages::last() const { return lines_[0]; }

void KeptMessages::show_message(std::string_view text) {
    kept_ = {std::string(text), "", ""};
    target_.show_message(text);
    set_message_shown(true);
}

void KeptMessages::show_message2(std::string_view text) {
    kept_[1] = std::string(text);
    target_.show_message2(text);
    set_message_shown(true);
}

void KeptMessages::show_message3(std::string_view text) {
    kept_[2] = std::string(text);
    target_.show_message3(text);
    set_message_shown(true);
}

void KeptMessages::clear_messages() {
    forget();
    target_.clear_messages();
    set_message_shown(false);
}

void KeptMessages::replay() {
    if (!kept_[0].empty()) target_.show_message(kept_[0]);
    if (!kept_[1].empty()) target_.show_message2(kept_[1]);
    if (!kept_[2].empty()) target_.show_message3(kept_[2]);
}

std::string format_text_va(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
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

}  // namespace kelvorin
