/*
 * Keeps the stack of open command files and reads physical lines from the one on top. read_line
 * numbers each line it hands out for messages, while read_physical_line reads one character at a
 * time, so a NUL byte or an overlong line stops reading before the rest is taken in.
 */
#include "commands/command_source.h"

namespace kelvorin {

bool CommandSource::push(FileHandle file, std::string name) {
    if (full() || !file) return false;
    files_.push_back({std::move(file), std::move(name), 0});
    return true;
}

const std::string& CommandSource::current_name() const {
    static const std::string none;
    return files_.empty() ? none : files_.back().name;
}

void CommandSource::end_current() {
    if (!files_.empty()) files_.pop_back();
}

LineRead CommandSource::read_line(std::string& line) {
    line.clear();
    if (files_.empty()) return LineRead::end;
    OpenFile& top = files_.back();
    const LineRead read = read_physical_line(top.file.get(), line);
    // The count also grows for nul_byte and endless, so a message names the line where reading
    // stopped.
    if (read != LineRead::end) ++top.line;
    return read;
}

LineRead read_physical_line(std::FILE* file, std::string& line) {
    line.clear();
    bool read_any = false;
    for (;;) {
        const int c = std::getc(file);
        if (c == EOF) break;
        read_any = true;
        if (c == '\n') break;
        if (c == '\0') return LineRead::nul_byte;
        // One character of room beyond the longest line for the carriage
        // return of a line that ends in CR LF.
        if (line.size() > kLongestTextLine) return LineRead::endless;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line feed still counts as a line.
    if (!read_any) return LineRead::end;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLongestTextLine) return LineRead::endless;
    return LineRead::line;
}

}  // namespace kelvorin
