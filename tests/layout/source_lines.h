// Reads the program's own code for the layout checks: every line of every
// .h and .cpp file under a src/ directory, with its file (relative to src/)
// and line number.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelvorin::layout {

struct SourceLine {
    std::filesystem::path file;
    int number;
    std::string text;
};

inline std::vector<SourceLine> read_source_lines(const std::filesystem::path& src) {
    std::vector<SourceLine> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int number = 1; std::getline(in, text); ++number)
            lines.push_back({std::filesystem::relative(entry.path(), src), number, text});
    }
    return lines;
}

}  // namespace kelvorin::layout
