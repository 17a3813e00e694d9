// The three message lines: the one way every subsystem reports to the user.
//
// show_message clears all three lines and writes line 1; show_message2 and
// show_message3 replace only line 2 or 3; clear_messages empties all three.
// Every write sets message_shown(); clear_messages resets it. The console
// draws the lines on the screen, batch mode writes each text to standard
// error, and tests record them.
#pragma once

#include <array>
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

class Messages {
public:
    virtual ~Messages() = default;
    virtual void show_message(std::string_view text) = 0;
    virtual void show_message2(std::string_view text) = 0;
    virtual void show_message3(std::string_view text) = 0;
    virtual void clear_messages() = 0;
    bool message_shown() const { return shown_; }

protected:
    void set_message_shown(bool shown) { shown_ = shown; }

private:
    bool shown_ = false;
};

// Keeps the current three lines and a log of every text shown, in order.
class RecordingMessages : public Messages {
public:
    void show_message(std::string_view text) override;
    void show_message2(std::string_view text) override;
    void show_message3(std::string_view text) override;
    void clear_messages() override;

    const std::string& line(int number) const { return lines_.at(number - 1); }
    const std::vector<std::string>& log() const { return log_; }
    // The last text shown on line 1, or "" when nothing was shown.
    std::string last() const;
    void clear_log() { log_.clear(); }

private:
    std::array<std::string, 3> lines_;
    std::vector<std::string> log_;
};

// Passes every text on to another Messages and keeps the lines it showed, so
// that they can be shown again after something cleared the message area (the
// console clears it when it is redrawn after a plot).
class KeptMessages : public Messages {
public:
    explicit KeptMessages(Messages& target) : target_(target) {}
    void show_message(std::string_view text) override;
    void show_message2(std::string_view text) override;
    void show_message3(std::string_view text) override;
    void clear_messages() override;

    void forget() { kept_ = {}; }
    // Shows the kept lines again, line 1 first.
    void replay();

private:
    Messages& target_;
    std::array<std::string, 3> kept_;
};

// printf-style formatting into a std::string, for message texts such as
// "Unable to open file %s".
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_va(const char* format, va_list args);

}  // namespace kelvorin
