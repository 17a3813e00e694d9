// SAVE: writes the definitions and the usual settings as a command file that
// DO runs to recreate the plot (it ends with PLOT). The file is written
// beside the target under a temporary name and renamed over it only when
// every write succeeded, so a failed SAVE leaves an earlier file intact. A
// symbolic link is followed, the replaced file keeps its permission bits,
// and a file the user may not write is refused (AtomicFileWriter).
#pragma once

#include <string>

#include "commands/session.h"

namespace kelvorin {

// The text SAVE writes for the current settings.
std::string function_file_text(const PlotSettings& settings);

void save_function_file(Session& session, char* argument);

}  // namespace kelvorin
