/*
 * Writes batch mode's messages, answers and text output to C streams and reads command lines from
 * an input stream. StreamMessages puts the current command-file origin before each line,
 * StreamTextOutput remembers any failed flush, and BatchConsole gives up its input for DATA only
 * until read_command_line has run once.
 */
#include "commands/batch_io.h"

#include <ctime>

#include "commands/command_source.h"

namespace kelvorin {

void StreamMessages::write_line(int line, const Message& message) {
    if (line == kClearLines) return;
    // Errors are noted whatever quiet says; quiet drops only information.
    if (message.is_error()) error_shown_ = true;
    if (quiet_ && !message.is_error()) return;
    write(message.text());
}

void StreamMessages::show_answer(const Message& message) {
    if (answers_ == nullptr) {
        show_message(message);
        return;
    }
    answers_->write(message.text());
    answers_->write("\n");
    // A script reading the answers through a pipe gets each one as it comes.
    answers_->flush();
}

void StreamMessages::write(std::string_view text) {
    // An origin of "RUN.FUN:12" makes the line "RUN.FUN:12: text".
    if (origin_ != nullptr && !origin_->empty()) {
        std::fwrite(origin_->data(), 1, origin_->size(), stream_);
        std::fputs(": ", stream_);
    }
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
    // Set before any read, even one that fails, so from then on take_input_for_data refuses the
    // stream.
    lines_read_ = true;
    if (input_ == nullptr) return kKeyClosed;
    switch (read_physical_line(input_, line)) {
        case LineRead::line: return 0;
        case LineRead::end: break;
        // Dropping the stream makes every later call return kKeyClosed.
        case LineRead::nul_byte: input_ = nullptr; return kInputNotText;
        case LineRead::endless: input_ = nullptr; return kInputLineEndless;
    }
    return kKeyClosed;
}

std::FILE* BatchConsole::take_input_for_data() {
    if (lines_read_) return nullptr;
    std::FILE* input = input_;
    // Cleared so that a second call, and any later read_command_line, gets nothing.
    input_ = nullptr;
    return input;
}

}  // namespace kelvorin
