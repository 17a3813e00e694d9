// The three message lines: the one way every subsystem reports to the user.
//
// show_message clears all three lines and writes line 1; show_message2 and
// show_message3 replace only line 2 or 3; clear_messages empties all three.
// All four come down to one call of write_line (line 0 clears). Every write
// sets message_shown(); clear_messages resets it. The console draws the
// lines on the screen, batch mode writes each text to standard error, and a
// MessageLog keeps them.
//
// What is shown is always a Message made from the catalogue
// (message_catalogue.h), so each line carries its kind: batch mode ends with
// a failure status after an error, and --quiet drops information. Batch
// mode writes answers (show_answer) to standard output instead.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_catalogue.h"
#include "core/text_format.h"

namespace kelvorin {

class Messages {
public:
    virtual ~Messages() = default;
    void show_message(const Message& message) { show_line(1, message); }
    void show_message2(const Message& message) { show_line(2, message); }
    void show_message3(const Message& message) { show_line(3, message); }
    void clear_messages() { show_line(kClearLines, Message()); }
    // A value the user asked for (CALCULATE's): shown on line 1 like any
    // message, unless answers have a stream of their own.
    virtual void show_answer(const Message& message) { show_message(message); }
    bool message_shown() const { return shown_; }

    // Line 1, 2 or 3 with its message, or kClearLines.
    static constexpr int kClearLines = 0;
    void show_line(int line, const Message& message) {
        shown_ = line != kClearLines;
        write_line(line, message);
    }

private:
    virtual void write_line(int line, const Message& message) = 0;
    bool shown_ = false;
};

// Keeps every line shown, in order, and the three lines as they now stand;
// with a target it passes each line on as well. It holds messages until an
// outcome is known (pass_on), keeps what a plot reported so that it can be
// shown again after the console was redrawn (replay), and records them in
// tests.
class MessageLog : public Messages {
public:
    struct Entry {
        int line;
        Message message;
    };

    MessageLog() = default;
    explicit MessageLog(Messages& target) : target_(&target) {}

    // The current text of line 1, 2 or 3.
    const std::string& line(int number) const { return lines_.at(static_cast<std::size_t>(number - 1)).text(); }
    // The last text shown on line 1, or "" when nothing was shown.
    const std::string& last() const { return lines_[0].text(); }
    const std::vector<Entry>& entries() const { return entries_; }
    // The texts shown, in order (clearing leaves no entry here).
    const std::vector<std::string>& log() const { return texts_; }

    // Forgets the entries; the current lines stay.
    void clear_log() {
        entries_.clear();
        texts_.clear();
    }
    // Forgets the entries and the current lines.
    void forget();
    // Shows the current lines again on the target, line 1 first.
    void replay() const;
    // Shows every entry on target, in order.
    void pass_on(Messages& target) const;

private:
    void write_line(int line, const Message& message) override;

    Messages* target_ = nullptr;
    std::array<Message, 3> lines_;
    std::vector<Entry> entries_;
    std::vector<std::string> texts_;
};

}  // namespace kelvorin
