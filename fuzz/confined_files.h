// The fuzzers' file layer and scratch directory.
//
// The core library linked into the fuzzers has its file and process calls
// renamed (confined_symbols.txt) to the versions in confined_files.cpp. They
// take every path the program names inside one scratch directory: a relative
// path is resolved there, an absolute path must lie inside it, a path with a
// ".." component is refused (EACCES). Read-only opens may also reach the
// bundled font directory. No program is ever started, so the print spooler
// is never reached: a page sent to the system printer fails to open.
#pragma once

#include <string>
#include <string_view>

namespace kelvorin::fuzz {

// The scratch directory: made on first use, removed when the process exits.
const std::string& scratch_directory();

// Removes every file of the scratch directory, so that each input starts
// from the same files.
void clear_scratch_directory();

// Writes a file into the scratch directory.
void put_scratch_file(const std::string& name, std::string_view bytes);

}  // namespace kelvorin::fuzz
