/*
 * Writes the session's point table to a named file: trailing blanks and tabs are cut from the
 * name, and the whole table is gathered into one string through TextCollector. write_whole_file
 * then gets that string in a single call, along with the session's messages.
 */
#include "commands/table_file.h"

#include <cctype>
#include <string>

#include "core/atomic_file.h"
#include "curve/point_listing.h"

namespace kelvorin {

namespace {

// Collects the table's text so that it is written to the file in one piece.
class TextCollector : public TextOutput {
public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

bool ends_with_csv(const std::string& name) {
    if (name.size() < 4) return false;
    // The last four characters are compared lower-cased, so "Out.CSV" counts, while a
    // three-character name such as "csv" never does.
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".csv";
}

}  // namespace

void write_table_file(Session& session, std::string_view name_text) {
    std::string name(name_text);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();

    TextCollector table;
    if (ends_with_csv(name)) {
        write_point_csv(session.settings, session.points, table);
    } else {
        write_point_table(session.settings, session.points, table);
    }

    write_whole_file(name, table.text(), session.messages);
}

}  // namespace kelvorin
