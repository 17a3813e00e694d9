// DATA: reads whitespace-separated X, Y pairs (at most 2000) into column 0 of
// the point buffer and switches the plot kind to data. The name is recorded
// as typed; ".DAT" is added when it has no extension.
#pragma once

#include "commands/session.h"

namespace kelvorin {

void read_data_file(Session& session, char* argument);

}  // namespace kelvorin
