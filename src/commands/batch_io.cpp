#include "commands/batch_io.h"

#include <ctime>

namespace kelvorin {

void StreamMessages::write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
    set_message_shown(true);
}

void StreamTextOutput::write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream_); }

long SystemClock::now_seconds() { return static_cast<long>(std::time(nullptr)); }

int BatchConsole::read_command_line(std::string& line) {
    line.clear();
    if (!have_pending_) {
        pending_.clear();
        if (input_ == nullptr) return kKeyClosed;
        int c = 0;
        bool read_any = false;
        while ((c = std::fgetc(input_)) != EOF) {
            read_any = true;
            if (c == '\n') break;
            pending_.push_back(static_cast<char>(c));
        }
        if (!read_any) return kKeyClosed;
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        const std::size_t nul = pending_.find('\0');
        if (nul != std::string::npos) pending_.resize(nul);
        have_pending_ = true;
    }
    line = pending_.substr(0, kMaxEditorLine);
    if (pending_.size() > kMaxEditorLine) {
        pending_.erase(0, kMaxEditorLine);
    } else {
        have_pending_ = false;
    }
    return 0;
}

}  // namespace kelvorin
