/*
 * A MessageLog keeps the three current lines and a history of every write. Each write updates
 * both, then forwards to the target, if there is one. replay shows the current lines again;
 * pass_on sends the whole history to another Messages.
 */
#include "core/messages.h"

namespace kelvorin {

void MessageLog::write_line(int line, const Message& message) {
    if (line == kClearLines) {
        lines_ = {};
    } else if (line == 1) {
        lines_ = {message, Message(), Message()};
    } else {
        // at() throws std::out_of_range for any line other than 0 to 3.
        lines_.at(static_cast<std::size_t>(line - 1)) = message;
    }
    entries_.push_back({line, message});
    // A clear is kept in entries but leaves no text.
    if (line != kClearLines) texts_.push_back(message.text());
    if (target_ != nullptr) target_->show_line(line, message);
}

void MessageLog::forget() {
    clear_log();
    lines_ = {};
}

void MessageLog::replay() const {
    if (target_ == nullptr) return;
    for (int line = 1; line <= 3; ++line) {
        const Message& message = lines_[static_cast<std::size_t>(line - 1)];
        // Empty lines are skipped, so replaying after a clear sends nothing.
        if (!message.text().empty()) target_->show_line(line, message);
    }
}

void MessageLog::pass_on(Messages& target) const {
    for (const Entry& entry : entries_) target.show_line(entry.line, entry.message);
}

}  // namespace kelvorin
