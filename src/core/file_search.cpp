/*
 * Builds file names and opens files along a search: the name as given, then joined to a search
 * directory. Each try opens the exact spelling first, then scans the directory for a
 * case-insensitive match of the last component. open_in_search_path and open_file_to_read both
 * drive this search. open_file_to_read tries the name with its extension first and then the bare
 * name, and it refuses directories and terminals. Every FileHandle returned owns its stream and
 * closes it.
 */
#include "core/file_search.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvorin {

// Trailing spaces go before the dot test, and a dot anywhere counts, even in a directory part.
// With ".dat", "graph  " becomes "graph.dat", but "v1.2/graph" stays as it is.
std::string add_default_extension(std::string_view name, std::string_view extension) {
    std::string result(name);
    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (result.find('.') == std::string::npos) result += extension;
    return result;
}

std::optional<std::string> kelvorin_directory_from_environment() {
    const char* value = std::getenv("KELVORIN");
    // Only an unset variable gives nothing; a set but empty value is returned as "".
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string join_search_path(std::string_view directory, std::string_view name) {
    std::string path(directory);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // "/data  " and "f.txt" give "/data/f.txt"; an empty directory gives "/f.txt".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::optional<std::string> resolve_ignoring_case(const std::string& path) {
    // Paths past the system's limit are not tried at all.
    if (path.empty() || path.size() > kMaxPathLength) return std::nullopt;
    // A successful exact open proves the spelling; the handle closes as soon as the if ends.
    if (FileHandle file{std::fopen(path.c_str(), "rb")}) return path;

    const std::size_t slash = path.rfind('/');
    // With no slash the scan is in "."; when the only slash is the first character, it keeps one
    // character, so "/Font.fon" scans "/".
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in "/" has no component to match.
    if (last.empty()) return std::nullopt;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        // The first matching entry in readdir order wins when several case variants exist.
        if (strcasecmp(entry->d_name, last.c_str()) == 0) {
            // The directory part keeps its spelling; only the last component takes the entry's
            // spelling.
            found = slash == std::string::npos ? std::string(entry->d_name)
                                               : path.substr(0, slash + 1) + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

FileHandle open_ignoring_case(const std::string& path, const char* mode) {
    if (path.empty() || path.size() > kMaxPathLength) return nullptr;
    if (FileHandle file{std::fopen(path.c_str(), mode)}) return file;
    const std::optional<std::string> found = resolve_ignoring_case(path);
    // A match equal to path is the spelling just tried with mode, so it is not opened again.
    if (!found || *found == path) return nullptr;
    return FileHandle{std::fopen(found->c_str(), mode)};
}

namespace {

// The two steps of the usual search.
FileHandle search(const std::string& name, const char* mode, const std::optional<std::string>& search_directory) {
    // The name alone comes first, so a current-directory or absolute path wins over the search
    // directory.
    if (FileHandle file = open_ignoring_case(name, mode)) return file;
    if (search_directory) return open_ignoring_case(join_search_path(*search_directory, name), mode);
    return nullptr;
}

// A file that can be read as text to its end: not a directory, not a terminal.
bool readable_as_text(std::FILE* file) {
    struct stat status {};
    const int descriptor = fileno(file);
    // A failed fstat counts as unreadable, the same as a directory.
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) return false;
    return isatty(descriptor) == 0;
}

FileHandle search_readable(const std::string& name, const std::optional<std::string>& search_directory) {
    FileHandle file = open_ignoring_case(name, "r");
    // A match that cannot be read as text, such as a directory of that name, does not end the
    // search; the search directory is still tried.
    if (file && readable_as_text(file.get())) return file;
    if (!search_directory) return nullptr;
    // Assigning closes the first, refused handle.
    file = open_ignoring_case(join_search_path(*search_directory, name), "r");
    if (file && readable_as_text(file.get())) return file;
    return nullptr;
}

}  // namespace

FileHandle open_file_to_read(std::string_view name, std::string_view extension,
                             const std::optional<std::string>& search_directory) {
    const std::string with_extension = add_default_extension(name, extension);
    if (FileHandle file = search_readable(with_extension, search_directory)) return file;
    std::string as_given(name);
    while (!as_given.empty() && as_given.back() == ' ') as_given.pop_back();
    // When the name already held a dot, both spellings are equal and the second search would only
    // repeat the first. "plot" with ".dat" tries "plot.dat", then "plot".
    if (as_given == with_extension) return nullptr;
    return search_readable(as_given, search_directory);
}

FileHandle open_in_search_path(const std::string& name, const char* mode, bool report,
                               const std::optional<std::string>& search_directory, Messages& messages) {
    if (FileHandle file = search(name, mode, search_directory)) return file;
    if (report) {
        messages.show_message(msg::kUnableToOpenFile(name.c_str()));
        messages.show_message2(msg::kPlaceFile);
        messages.show_message3(msg::kExportKelvorinDirectory);
    }
    return nullptr;
}

}  // namespace kelvorin
