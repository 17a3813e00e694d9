#include "commands/batch_io.h"

#include <ctime>

namespace kelvorin {

void StreamMessages::write_line(int line, std::string_view text) {
    if (line == kClearLines) return;
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

void StreamTextOutput::write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream_); }

bool StreamTextOutput::flush() {
    const bool delivered = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    // The error is reported once; the next text gets a fresh try.
    std::clearerr(stream_);
    if (!delivered) ever_failed_ = true;
    return delivered;
}

int BatchConsole::read_command_line(std::string& line) {
    line.clear();
    if (input_ == nullptr) return kKeyClosed;
    int c = 0;
    bool read_any = false;
    while ((c = std::fgetc(input_)) != EOF) {
        read_any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!read_any) return kKeyClosed;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    if (line.size() > kMaxEditorLine) {
        line.clear();
        return kLineTooLong;
    }
    return 0;
}

}  // namespace kelvorin
