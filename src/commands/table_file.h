// TAB FILE: the point table written to a file instead of standard output.
// A name ending in ".csv" (in any case) gets comma-separated values in full
// precision with a header row, any other name the table as TAB prints it.
// The file is replaced only once it is complete; a file that cannot be
// opened or written shows "Unable to open file %s" or "Unable to write file
// %s" and the old file, if any, stays as it was.
#pragma once

#include <string_view>

#include "commands/session.h"

namespace kelvorin {

// name: the argument as typed, trailing blanks allowed.
void write_table_file(Session& session, std::string_view name);

}  // namespace kelvorin
