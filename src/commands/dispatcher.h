// The command dispatcher: recognises the keyword by the command table (tried
// strictly in order, by leading letters or exactly), parses the argument in
// the command's way and changes the settings or calls the subsystem that
// does the work. Every refusal shows one message and leaves the settings as
// they were. An empty keyword does nothing.
#pragma once

#include "commands/session.h"

namespace kelvorin {

// joined: the whole command line; keyword: upper case, letters and digits;
// argument: the rest of the line inside joined, which handlers may change.
void dispatch_command(Session& session, const char* joined, const char* keyword, char* argument);

}  // namespace kelvorin
