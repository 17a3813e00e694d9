// File names and the shared file search.
//
// add_default_extension trims trailing spaces and appends the extension when
// the name holds no "." anywhere. open_in_search_path tries the name as
// given, then inside the directory that KELVORIN names; each try falls back
// to a case-insensitive match of the last path component in its directory.
// open_file_to_read adds the fallback to the name exactly as given and never
// reads a directory or a terminal. Font files have their own search
// (core/font_search.h). Files are closed by FileHandle.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/messages.h"

namespace kelvorin {

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Longest path the search will try; longer paths count as not found.
inline constexpr std::size_t kMaxPathLength = 4095;

std::string add_default_extension(std::string_view name, std::string_view extension);

// The value of the KELVORIN environment variable, if set.
std::optional<std::string> kelvorin_directory_from_environment();

// Joins a search directory and a name: trailing spaces of the directory are
// dropped and "/" is added unless the directory already ends with one.
std::string join_search_path(std::string_view directory, std::string_view name);

// The path of an existing file: path itself, or the one entry of its
// directory whose name equals the last component ignoring case.
std::optional<std::string> resolve_ignoring_case(const std::string& path);

// Opens path as given or, failing that, the one entry of its directory whose
// name equals the last component ignoring case.
FileHandle open_ignoring_case(const std::string& path, const char* mode);

// The shared search. With report, a failure shows "Unable to open file %s"
// and the two hint lines.
FileHandle open_in_search_path(const std::string& name, const char* mode, bool report,
                               const std::optional<std::string>& search_directory, Messages& messages);

// Opens a command or data file for reading: the name with the default
// extension added, by the usual search, then, when that is not found, the
// name exactly as given (less trailing spaces), so "/dev/stdin", "/dev/fd/N"
// and names without an extension can be read. A directory or a terminal
// counts as not found: a terminal would wait for keys the console owns.
FileHandle open_file_to_read(std::string_view name, std::string_view extension,
                             const std::optional<std::string>& search_directory);

}  // namespace kelvorin
