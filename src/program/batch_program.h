// Batch mode (--batch): commands from the command file, then standard
// input; messages on standard error, answers and tables on standard output,
// the pictures the options ask for. The exit status: 0 when no command
// showed an error, else 1.
#pragma once

#include "program/program_options.h"

namespace kelvorin::program {

int run_batch_program(const ProgramOptions& options);

}  // namespace kelvorin::program
