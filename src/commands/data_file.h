// DATA: reads X, Y pairs (at most 2000) into column 0 of the point buffer
// and switches the plot kind to data. ".DAT" is added to a name without an
// extension; failing that, the name is tried as given. The name is recorded
// as typed. A refused file (not found, more than 2000 points) changes nothing.
// A file that gives no point is read as empty and reported as an error.
#pragma once

#include "commands/session.h"

namespace kelvorin {

void read_data_file(Session& session, char* argument);

}  // namespace kelvorin
