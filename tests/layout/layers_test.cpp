#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source_lines.h"

namespace {

namespace fs = std::filesystem;

// The layers of src/, lowest first. A file may include headers of its own
// layer and of the layers below it, never of one above.
const std::map<std::string, int> kLayerRank = {
    {"core", 0},   {"expr", 1},     {"curve", 2},   {"printer", 3},  {"plot", 4},
    {"render", 5}, {"commands", 6}, {"console", 7}, {"terminal", 8}, {"terminal_pictures", 9},
    {"program", 10},
};

// The layer a file under src/ belongs to: its first directory ("" for a
// file at the top, which no layer takes).
std::string layer_of(const fs::path& relative) {
    const auto first = relative.begin();
    return std::next(first) == relative.end() ? "" : first->string();
}

struct Include {
    fs::path file;
    int line;
    std::string target;
};

std::vector<Include> project_includes(const fs::path& src) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    std::smatch match;
    for (const kelvorin::layout::SourceLine& line : kelvorin::layout::read_source_lines(src)) {
        if (std::regex_search(line.text, match, kInclude)) found.push_back({line.file, line.number, match[1].str()});
    }
    return found;
}

TEST(Layers, NoLayerIncludesOneAboveIt) {
    const fs::path src = fs::path(KELVORIN_TEST_SOURCE_DIR) / "src";
    const std::vector<Include> includes = project_includes(src);
    ASSERT_GT(includes.size(), 100u);
    for (const Include& include : includes) {
        const std::string from = layer_of(include.file);
        const std::string to = layer_of(include.target);
        ASSERT_TRUE(kLayerRank.count(from)) << include.file << ": directory without a layer";
        ASSERT_TRUE(kLayerRank.count(to)) << include.file << ":" << include.line << ": " << include.target;
        EXPECT_LE(kLayerRank.at(to), kLayerRank.at(from))
            << include.file.string() << ":" << include.line << " (" << from << ") includes " << include.target
            << " (" << to << "), a higher layer";
    }
}

}  // namespace
