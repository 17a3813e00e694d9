// Message texts live in the catalogue only: no message call under src/ is
// given a literal or a formatted string, and no catalogue text is written out
// again anywhere in the code.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_catalogue.h"
#include "source_lines.h"

namespace {

namespace fs = std::filesystem;

struct CodeLine {
    fs::path file;
    int number;
    std::string code;  // the line without its comment
};

// Cuts a // comment off a line, leaving string and character literals whole.
std::string without_comment(const std::string& line) {
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == '\\') ++i;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            return line.substr(0, i);
        }
    }
    return line;
}

// Every code line of the .h and .cpp files under src/.
std::vector<CodeLine> source_lines() {
    const fs::path src = fs::path(KELVORIN_TEST_SOURCE_DIR) / "src";
    std::vector<CodeLine> lines;
    for (const kelvorin::layout::SourceLine& line : kelvorin::layout::read_source_lines(src))
        lines.push_back({line.file, line.number, without_comment(line.text)});
    return lines;
}

TEST(MessageTexts, MessageCallsNameCatalogueEntries) {
    static const std::regex kTextGiven(
        R"(\b(show_message[23]?|show_line|show_evaluation_message)\s*\(\s*(\d+\s*,\s*)?("|format_text|std::string))");
    const std::vector<CodeLine> lines = source_lines();
    ASSERT_GT(lines.size(), 1000u);
    for (const CodeLine& line : lines) {
        EXPECT_FALSE(std::regex_search(line.code, kTextGiven))
            << line.file.string() << ":" << line.number << ": a message call given a text, not a catalogue entry:\n"
            << line.code;
    }
}

TEST(MessageTexts, CatalogueTextsAreWrittenNowhereElse) {
    const std::vector<CodeLine> lines = source_lines();
    for (const kelvorin::CatalogueRow& row : kelvorin::kMessageCatalogue) {
        const std::string literal = '"' + std::string(row.format) + '"';
        // Formats as short as "%s" or "NAN" are ordinary strings elsewhere.
        if (literal.size() < 8) continue;
        for (const CodeLine& line : lines) {
            EXPECT_EQ(line.code.find(literal), std::string::npos)
                << line.file.string() << ":" << line.number << ": the text of " << row.name
                << " is written here again; show msg::" << row.name << " instead";
        }
    }
}

}  // namespace
