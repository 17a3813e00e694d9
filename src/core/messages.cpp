#include "core/messages.h"

#include <cstdarg>
#include <cstdio>

namespace kelvorin {

void MessageLog::write_line(int line, std::string_view text) {
    if (line == kClearLines) {
        lines_ = {};
    } else if (line == 1) {
        lines_ = {std::string(text), "", ""};
        line1_information_ = false;
    } else {
        lines_.at(static_cast<std::size_t>(line - 1)) = std::string(text);
    }
    entries_.push_back({line, std::string(text)});
    if (line != kClearLines) texts_.emplace_back(text);
    if (target_ != nullptr) target_->show_line(line, text);
}

void MessageLog::write_information(std::string_view text) {
    lines_ = {std::string(text), "", ""};
    line1_information_ = true;
    entries_.push_back({1, std::string(text), true});
    texts_.emplace_back(text);
    if (target_ != nullptr) target_->show_information(text);
}

void MessageLog::forget() {
    clear_log();
    lines_ = {};
}

void MessageLog::replay() const {
    if (target_ == nullptr) return;
    for (int line = 1; line <= 3; ++line) {
        const std::string& text = lines_[static_cast<std::size_t>(line - 1)];
        if (text.empty()) continue;
        if (line == 1 && line1_information_) {
            target_->show_information(text);
        } else {
            target_->show_line(line, text);
        }
    }
}

void MessageLog::pass_on(Messages& target) const {
    for (const Entry& entry : entries_) {
        if (entry.information) {
            target.show_information(entry.text);
        } else {
            target.show_line(entry.line, entry.text);
        }
    }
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
