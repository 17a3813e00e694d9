#include "commands/command_source.h"

namespace kelvorin {

bool CommandSource::push(FileHandle file) {
    if (full() || !file) return false;
    files_.push_back({std::move(file), false});
    return true;
}

void CommandSource::end_current() {
    if (!files_.empty()) files_.pop_back();
}

bool CommandSource::read_piece(std::string& piece) {
    piece.clear();
    if (files_.empty()) return false;
    OpenFile& top = files_.back();
    std::FILE* file = top.file.get();
    for (;;) {
        bool saw_line_feed = false;
        bool read_any = false;
        while (piece.size() < kMaxPhysicalLine) {
            const int c = std::getc(file);
            if (c == EOF) break;
            read_any = true;
            if (c == '\n') {
                saw_line_feed = true;
                break;
            }
            piece.push_back(static_cast<char>(c));
        }
        if (!read_any) return false;
        const bool was_inside_line = top.inside_line;
        top.inside_line = !saw_line_feed;
        // A line of exactly 98 characters leaves only its line feed for the
        // next read: that is the end of the line, not an empty line of its own.
        if (was_inside_line && saw_line_feed && piece.empty()) continue;
        break;
    }
    if (!piece.empty() && piece.back() == '\r' && !top.inside_line) piece.pop_back();
    // A NUL byte ends the text of its line, as it would in a C string.
    const std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.resize(nul);
    return true;
}

}  // namespace kelvorin
