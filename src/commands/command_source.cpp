#include "commands/command_source.h"

namespace kelvorin {

bool CommandSource::push(FileHandle file, std::string name) {
    if (full() || !file) return false;
    files_.push_back({std::move(file), std::move(name), 0, false});
    return true;
}

const std::string& CommandSource::current_name() const {
    static const std::string none;
    return files_.empty() ? none : files_.back().name;
}

void CommandSource::end_current() {
    if (!files_.empty()) files_.pop_back();
}

bool CommandSource::read_piece(std::string& piece) {
    piece.clear();
    if (files_.empty()) return false;
    OpenFile& top = files_.back();
    bool starts_line = false;
    if (!read_physical_line(top.file.get(), top.inside_line, piece, &starts_line)) return false;
    if (starts_line) ++top.line;
    return true;
}

bool read_physical_line(std::FILE* file, bool& inside_line, std::string& piece, bool* starts_line) {
    piece.clear();
    bool line_start = !inside_line;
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
        const bool was_inside_line = inside_line;
        inside_line = !saw_line_feed;
        // A line of exactly 98 characters leaves only its line feed for the
        // next read: that is the end of the line, not an empty line of its own.
        if (was_inside_line && saw_line_feed && piece.empty()) {
            line_start = true;
            continue;
        }
        break;
    }
    if (starts_line != nullptr) *starts_line = line_start;
    if (!piece.empty() && piece.back() == '\r' && !inside_line) piece.pop_back();
    // A NUL byte ends the text of its line, as it would in a C string.
    const std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.resize(nul);
    return true;
}

}  // namespace kelvorin
