// The message catalogue and the message sink: every text once, each message
// with its kind wherever it is passed on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/message_catalogue.h"
#include "core/messages.h"

namespace kelvorin {
namespace {

TEST(MessageCatalogue, EveryTextIsWrittenOnce) {
    std::map<std::string, const char*> seen;
    for (const CatalogueRow& row : kMessageCatalogue) {
        EXPECT_STRNE(row.format, "") << row.name;
        const auto [where, added] = seen.emplace(row.format, row.name);
        EXPECT_TRUE(added) << '"' << row.format << "\" is written as both " << where->second << " and " << row.name;
    }
}

TEST(MessageCatalogue, EntriesFormatTheirArgumentsAndKeepTheirKind) {
    const Message read = msg::kDataValuesRead(12);
    EXPECT_EQ(read.text(), "12 data values read");
    EXPECT_EQ(read.kind(), MessageKind::information);
    const Message range = msg::kValueOutOfRange(2, -0.5);
    EXPECT_EQ(range.text(), "Value out of range in function 2 at -0.5");
    EXPECT_TRUE(range.is_error());
    // A user's text is shown as it is, percent signs and all.
    EXPECT_EQ(msg::kUserText("100% %s %d").text(), "100% %s %d");
}

// Text quoted from input never acts on the terminal: control characters
// come out as text. The catalogue's own texts hold none, so whatever a
// message shows in caret form came from its argument.
TEST(MessageCatalogue, QuotedControlCharactersAreShownAsText) {
    struct Case {
        std::string quoted;
        std::string shown;
    };
    const Case cases[] = {
        {"\x1b[2J", "^[[2J"},
        {"\x1b]52;c;aGk=\x07", "^[]52;c;aGk=^G"},
        {std::string("a\0b\x7f", 4), "a^@b^?"},
        {"\r\n\x1f", "^M^J^_"},
        {"tab\tkept", "tab\tkept"},
        // UTF-8 stays, but its C1 controls (CSI, OSC written as one code)
        // are shown by number.
        {"\xc3\xa9\xc2\xa0", "\xc3\xa9\xc2\xa0"},
        {"\xc2\x9b" "31m\xc2\x9d", "\\u009B31m\\u009D"},
        {"\xc2", "\xc2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible_text(c.quoted), c.shown) << c.shown;
        EXPECT_EQ(msg::kUnableToOpenFile(c.quoted.c_str()).text(), "Unable to open file " + visible_text(c.quoted.c_str()));
    }
    EXPECT_EQ(msg::kInvalidItem('\x1b').text(), "Invalid item in expression: '^['");
    for (const CatalogueRow& row : kMessageCatalogue) {
        EXPECT_EQ(visible_text(row.format), row.format) << row.name;
    }
}

struct Shown {
    int line;
    MessageKind kind;
    std::string text;
    bool operator==(const Shown&) const = default;
};

class RecordingMessages : public Messages {
public:
    std::vector<Shown> shown;

private:
    void write_line(int line, const Message& message) override {
        shown.push_back({line, message.kind(), message.text()});
    }
};

// A log that holds messages (a compilation, a plot) hands each one on with
// its kind, so batch mode still tells an error from information afterwards.
TEST(MessageLog, PassOnAndReplayKeepEachKind) {
    RecordingMessages screen;
    MessageLog log(screen);
    log.show_message(msg::kUnableToOpenFile("a.dat"));
    log.show_message2(msg::kPlaceFile);
    log.show_message(msg::kComputing);
    log.show_message2(msg::kUserText("Waves"));
    const std::vector<Shown> all = {
        {1, MessageKind::error, "Unable to open file a.dat"},
        {2, MessageKind::error, "You may either place the file in the current directory"},
        {1, MessageKind::information, "Computing..."},
        {2, MessageKind::information, "Waves"},
    };
    EXPECT_EQ(screen.shown, all);

    RecordingMessages later;
    log.pass_on(later);
    EXPECT_EQ(later.shown, all);

    // Replay shows the lines as they now stand.
    screen.shown.clear();
    log.replay();
    EXPECT_EQ(screen.shown, (std::vector<Shown>{all[2], all[3]}));
}

}  // namespace
}  // namespace kelvorin
