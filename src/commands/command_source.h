// CommandSource: the stack of open command files above the editor. Depth 0
// means every line comes from the editor; otherwise lines come from the file
// on top. At most kMaxSavedSources files are open above the editor at once.
// read_piece hands out physical lines of at most kMaxPhysicalLine characters;
// a longer file line arrives in several pieces. Each open file keeps the name
// messages give for it and the number of the file line its last piece came
// from.
#pragma once

#include <string>
#include <vector>

#include "core/file_search.h"

namespace kelvorin {

inline constexpr int kMaxSavedSources = 10;
inline constexpr std::size_t kMaxPhysicalLine = 98;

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

    // Reads the next piece of the top file, without its line feed (and
    // without a carriage return just before it). False at the end of the
    // file or on a read error.
    bool read_piece(std::string& piece);

    // The top file's name and the line number (from 1) of its last piece;
    // "" and 0 at depth 0.
    const std::string& current_name() const;
    long current_line() const { return files_.empty() ? 0 : files_.back().line; }

private:
    struct OpenFile {
        FileHandle file;
        std::string name;
        long line = 0;
        bool inside_line = false;  // the last piece stopped before a line feed
    };
    std::vector<OpenFile> files_;
};

// Reads one physical line of a command file from file: at most
// kMaxPhysicalLine characters up to the next line feed, without the line feed,
// a carriage return before it or anything from a NUL byte on. inside_line
// carries over between calls: true when the last piece stopped before the
// end of its line; starts_line, when given, tells whether the piece begins
// a line of the file. False at the end of the file or on a read error.
bool read_physical_line(std::FILE* file, bool& inside_line, std::string& piece, bool* starts_line = nullptr);

}  // namespace kelvorin
