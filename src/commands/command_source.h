// CommandSource: the stack of open command files above the editor. Depth 0
// means every line comes from the editor; otherwise lines come from the file
// on top. At most kMaxSavedSources files are open above the editor at once.
// read_line hands out whole physical lines; the command loop refuses one
// longer than kMaxPhysicalLine. A file that is not text (a NUL byte, or a
// line longer than kLongestTextLine) stops being read there. Each open file
// keeps the name messages give for it and the number of its last line.
#pragma once

#include <string>
#include <vector>

#include "core/file_search.h"

namespace kelvorin {

inline constexpr int kMaxSavedSources = 10;
// The longest line a command may be written on.
inline constexpr std::size_t kMaxPhysicalLine = 98;
// No command file holds a longer line: one that does is not text
// (/dev/zero, a binary file, a file of gigabytes without a line feed).
inline constexpr std::size_t kLongestTextLine = 4096;

// What reading one physical line gave.
enum class LineRead {
    line,      // a line, whole, in the text given
    end,       // the end of the input, or a read error
    nul_byte,  // a NUL byte: the input is not text and is read no further
    endless,   // a line longer than kLongestTextLine: the same
};

class CommandSource {
public:
    int depth() const { return static_cast<int>(files_.size()); }
    bool full() const { return depth() >= kMaxSavedSources; }

    // Makes file the current source. False (and the file is closed) when the
    // stack is full.
    bool push(FileHandle file, std::string name = {});
    // end_command_file: closes the file on top, if any.
    void end_current();
    // Closes every open command file; input returns to the editor.
    void abandon_all() { files_.clear(); }

    // Reads the next line of the top file (see read_physical_line).
    LineRead read_line(std::string& line);

    // The top file's name and the line number (from 1) of its last line;
    // "" and 0 at depth 0.
    const std::string& current_name() const;
    long current_line() const { return files_.empty() ? 0 : files_.back().line; }

private:
    struct OpenFile {
        FileHandle file;
        std::string name;
        long line = 0;
    };
    std::vector<OpenFile> files_;
};

// Reads one physical line of a command file from file: the text up to the
// next line feed, without the line feed and a carriage return before it.
// Stops at a NUL byte or once the line passes kLongestTextLine characters,
// without reading further.
LineRead read_physical_line(std::FILE* file, std::string& line);

}  // namespace kelvorin
