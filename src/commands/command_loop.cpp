#include "commands/command_loop.h"

#include <string_view>

#include "commands/command_files.h"
#include "commands/dispatcher.h"
#include "core/file_search.h"

namespace kelvorin {

namespace {

bool keyword_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A DATA command whose whole argument is "-".
bool names_data_input(std::string piece) {
    const SplitLine split = split_command_line(piece.data());
    return split.keyword.compare(0, 3, "DAT") == 0 && std::string_view(split.argument) == "-";
}

// "FILE:LINE" of the top command file's last line; the name as the
// messages show it, control characters visible.
std::string current_origin(const Session& session) {
    return visible_text(
        format_text("%s:%ld", session.sources.current_name().c_str(), session.sources.current_line()));
}

// The top command file, or standard input at depth 0, is not text: it is
// read no further, and the message names it (and, in a file, the line).
void report_not_text(Session& session, LineRead read) {
    const bool in_file = session.command_file_running();
    const std::string name = in_file ? session.sources.current_name() : "standard input";
    session.command_origin = in_file ? current_origin(session) : std::string();
    if (read == LineRead::nul_byte) {
        session.messages.show_message(msg::kInputHoldsNul(name.c_str()));
    } else {
        session.messages.show_message(msg::kInputLineEndless(name.c_str(), static_cast<int>(kLongestTextLine)));
    }
}

}  // namespace

SplitLine split_command_line(char* line) {
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    std::string keyword;
    for (; keyword_character(*p); ++p) {
        // A keyword longer than 79 letters and digits keeps its first 79; the
        // rest of the run is skipped and never reaches the argument.
        if (keyword.size() < kMaxKeyword) {
            keyword.push_back(*p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p);
        }
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '=') {
        ++p;
        while (*p == ' ' || *p == '\t') ++p;
    }
    return {keyword, p};
}

bool trim_physical_line(std::string& piece, bool starts_command) {
    const std::size_t comment = piece.find('!');
    if (comment != std::string::npos) piece.resize(comment);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    if (starts_command && names_data_input(piece)) return false;
    if (!piece.empty() && piece.back() == '-') {
        piece.pop_back();
        return true;
    }
    return false;
}

void handle_event(Session& session, int code) {
    CommandConsole& console = session.console();
    switch (code) {
        case kKeyEscape:
        case kKeyF7:
            session.end_program(0);
            break;
        case kKeyF1:
            session.plot_service().run_plot("", false);
            break;
        case kKeyF2:
            session.plot_service().run_plot("", true);
            break;
        case kKeyF3:
            console.show_help();
            console.redraw_console();
            break;
        case kKeyF4:
            session.reset_settings();
            console.clear_editor();
            break;
        case kKeyF5:
            console.start_example();
            break;
        case kKeyF6:
        case kKeyF8:
        case kKeyF9:
        case kKeyF10:
        case kKeyF11:
        case kKeyF12:
            session.messages.show_message(msg::kInvalidFunctionKey);
            break;
        default:
            break;
    }
}

int run_command_loop(Session& session) {
    // Each run of the loop starts afresh, also after an earlier run ended.
    session.resume();
    CommandConsole& console = session.console();
    bool continuation = false;
    std::string joined;
    std::string piece;
    while (!session.ending()) {
        joined.clear();
        // A command with a line longer than kMaxPhysicalLine, or longer than
        // kMaxJoinedLine once joined, is refused whole: its lines are read to
        // its end and none of it runs.
        bool too_long = false;
        session.command_origin.clear();
        bool first_piece = true;
        bool stopped = false;
        do {
            bool have_piece = false;
            // Ctrl-C while command files run stops them all, also in the
            // middle of a continued command.
            if (session.keyboard.stop_requested(session.command_file_running()) &&
                session.command_file_running()) {
                session.sources.abandon_all();
                session.messages.show_message(msg::kCommandFilesStopped);
                continuation = false;
                stopped = true;
                break;
            }
            if (session.command_file_running()) {
                const LineRead read = session.sources.read_line(piece);
                if (read == LineRead::line) {
                    have_piece = true;
                    if (session.settings.list_on) console.append_line(piece);
                } else {
                    if (read != LineRead::end) report_not_text(session, read);
                    end_command_file(session);
                }
            } else {
                if (session.console_redraw_pending) {
                    console.redraw_console();
                    session.console_redraw_pending = false;
                }
                const int code = console.read_command_line(piece);
                if (code == kKeyClosed || code == kInputNotText || code == kInputLineEndless) {
                    if (code != kKeyClosed)
                        report_not_text(session, code == kInputNotText ? LineRead::nul_byte : LineRead::endless);
                    session.end_program(0);
                } else if (code != 0) {
                    if (session.messages.message_shown()) session.messages.clear_messages();
                    handle_event(session, code);
                } else {
                    have_piece = true;
                }
            }
            if (session.ending()) return session.exit_status();
            if (!have_piece) continue;
            if (first_piece) {
                // A command continued over several lines is placed at its first.
                first_piece = false;
                if (session.command_file_running()) session.command_origin = current_origin(session);
            }
            if (session.messages.message_shown() && !session.command_file_running()) {
                session.messages.clear_messages();
            }
            if (piece.size() > kMaxPhysicalLine) too_long = true;
            continuation = trim_physical_line(piece, joined.empty() && !continuation);
            if (joined.size() + piece.size() > kMaxJoinedLine) too_long = true;
            if (!too_long) joined += piece;
        } while (continuation);
        if (stopped) continue;
        if (too_long) {
            session.messages.show_message(msg::kCommandLineTooLong);
            continue;
        }

        const SplitLine split = split_command_line(joined.data());
        dispatch_command(session, joined.c_str(), split.keyword.c_str(), split.argument);
    }
    return session.exit_status();
}

int run_program(Session& session, const std::optional<std::string>& command_file, bool key_hints) {
    CommandConsole& console = session.console();
    if (command_file) {
        open_command_file(session, *command_file, true);
    } else {
        console.show_title_screen();
    }
    console.open_console();
    if (key_hints) {
        session.messages.show_message(msg::kEnterCommands);
        session.messages.show_message2(msg::kHelpAndExampleKeys);
        session.messages.show_message3(msg::kExitKey);
    }
    open_startup_file(session);
    return run_command_loop(session);
}

}  // namespace kelvorin
