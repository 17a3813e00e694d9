#include "commands/command_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/file_search.h"

namespace kelvorin {

namespace {

// The name messages give for a command file, so that an editor can open it:
// the path that the search found, in the order open_file_to_read tries
// (the name with ".FUN" added, the same inside the KELVORIN directory, the
// name exactly as given), with the case of the file found; the name with
// ".FUN" added when none is found (a descriptor or FIFO that has vanished).
std::string command_file_label(std::string_view name, const std::string& extended,
                               const std::optional<std::string>& search_directory) {
    if (auto found = resolve_ignoring_case(extended)) return *found;
    if (search_directory) {
        if (auto found = resolve_ignoring_case(join_search_path(*search_directory, extended))) return *found;
    }
    std::string given(name);
    while (!given.empty() && given.back() == ' ') given.pop_back();
    if (auto found = resolve_ignoring_case(given)) return *found;
    return extended;
}

}  // namespace

bool open_command_file(Session& session, std::string_view name, bool report) {
    const std::string file_name = add_default_extension(name, ".FUN");
    // An eleventh nested file is refused like a missing one, which also stops
    // a file that runs itself from recursing without end.
    if (session.sources.full()) {
        if (report) {
            session.messages.show_message(
                msg::kTooManyNestedCommandFiles(file_name.c_str()));
            session.sources.abandon_all();
        }
        return false;
    }
    FileHandle file = open_file_to_read(name, ".FUN", session.search_directory);
    if (!file) {
        if (report) {
            session.messages.show_message(msg::kUnableToOpenFile(file_name.c_str()));
            session.sources.abandon_all();
        }
        return false;
    }
    return session.sources.push(std::move(file), command_file_label(name, file_name, session.search_directory));
}

void end_command_file(Session& session) { session.sources.end_current(); }

bool open_startup_file(Session& session) {
    constexpr const char* kStartupFile = "KELVORIN.INI";
    std::vector<std::string> places{kStartupFile};
    if (session.search_directory) places.push_back(join_search_path(*session.search_directory, kStartupFile));
    if (session.config_directory) places.push_back(join_search_path(*session.config_directory, kStartupFile));
    bool unsafe_said = false;
    for (const std::string& place : places) {
        if (session.sources.full()) return false;
        FileHandle file = open_file_to_read(place, ".FUN", std::nullopt);
        if (!file) continue;
        // Checked on the file opened, so it cannot be swapped in between.
        struct stat status {};
        const bool safe = fstat(fileno(file.get()), &status) == 0 && status.st_uid == geteuid() &&
                          (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        if (!safe) {
            if (!unsafe_said) session.messages.show_message(msg::kStartupFileIgnored);
            unsafe_said = true;
            continue;
        }
        return session.sources.push(std::move(file), resolve_ignoring_case(place).value_or(place));
    }
    return false;
}

}  // namespace kelvorin
