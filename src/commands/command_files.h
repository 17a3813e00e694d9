// Command files on the CommandSource stack: open_command_file adds ".FUN"
// when the name has no extension, searches for the file and makes it the
// current source; end_command_file returns to the source below. A file that
// cannot be opened with report on abandons every command file in progress.
#pragma once

#include <string_view>

#include "commands/session.h"

namespace kelvorin {

// True when the file is now the current source.
bool open_command_file(Session& session, std::string_view name, bool report);
void end_command_file(Session& session);

// KELVORIN.INI, pushed to run first: the first found in the current
// directory, the KELVORIN directory and the user's configuration directory
// that is safe to run. A start-up file runs with the user's rights, so one
// that others than its owner may write, or that another user owns, is
// passed over, and that is said once. Nothing is said when none is found.
bool open_startup_file(Session& session);

}  // namespace kelvorin
