#include "commands/command_files.h"

#include "core/file_search.h"

namespace kelvorin {

bool open_command_file(Session& session, std::string_view name, bool report) {
    const std::string file_name = add_default_extension(name, ".FUN");
    // An eleventh nested file is refused like a missing one, which also stops
    // a file that runs itself from recursing without end.
    if (session.sources.full()) {
        if (report) {
            session.messages.show_message(
                format_text("Too many nested command files to open %s", file_name.c_str()));
            session.sources.abandon_all();
        }
        return false;
    }
    FileHandle file = open_file_to_read(name, ".FUN", session.search_directory);
    if (!file) {
        if (report) {
            session.messages.show_message(format_text("Unable to open file %s", file_name.c_str()));
            session.sources.abandon_all();
        }
        return false;
    }
    return session.sources.push(std::move(file));
}

void end_command_file(Session& session) { session.sources.end_current(); }

}  // namespace kelvorin
