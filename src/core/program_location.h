// Where the running program keeps its data and where the user keeps its
// configuration, found at run time so no build or install path is built in.
//
// program_data_directories: the directories holding the bundled fonts,
// relative to the program's own file (/proc/self/exe): where the install
// layout puts them for an installed program ("../share/kelvorin" with the
// usual layout; the build works the path out from the layout it installs
// to), then "share/kelvorin" beside it, where the build puts a copy for
// programs run from their build tree.
// user_config_directory: $XDG_CONFIG_HOME/kelvorin, or ~/.config/kelvorin
// when that is unset or not absolute; nothing when neither can be told.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvorin {

// The directory holding the running program, if the system tells.
std::optional<std::string> program_directory();

std::vector<std::string> program_data_directories();

std::optional<std::string> user_config_directory();

}  // namespace kelvorin
