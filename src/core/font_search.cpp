/*
 * Lists candidate paths for a font by its kind and returns the first one that exists, is not a
 * directory, and passes an optional accept test. The KELVORIN value is held by reference and read
 * on every call to candidates. The data directories are fixed at construction unless replaced, and
 * they are always tried last. open opens whatever find gives.
 */
#include "core/font_search.h"

#include <sys/stat.h>

#include "core/program_location.h"

namespace kelvorin {

namespace {

bool is_directory(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to a directory is refused too.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Where KELVORIN says a screen-side font is.
std::optional<std::string> screen_font_place(const std::string& value, const std::string& name) {
    // The screen font itself takes the exact path that the value gives, or no candidate when that
    // path is too long.
    if (name == kScreenFontFile) return font_path_from_environment(value);
    // A value without a dot names a directory: "fonts" and "X.FNT" give "fonts/X.FNT".
    if (value.find('.') == std::string::npos) return join_search_path(value, name);
    // The value names the screen font file: the other fonts lie beside it.
    const std::string directory = value.substr(0, value.find_last_of('/') + 1);
    return directory.empty() ? name : join_search_path(directory, name);
}

}  // namespace

std::optional<std::string> font_path_from_environment(const std::string& value) {
    std::string path;
    if (value.find('.') != std::string::npos) {
        path = value;
    } else {
        path = join_search_path(value, kScreenFontFile);
    }
    // Decision: a value that does not fit the path buffer with "/" and the file name is refused.
    if (path.size() + 1 > kFontPathBuffer) return std::nullopt;
    return path;
}

FontSearch::FontSearch(const std::optional<std::string>& kelvorin)
    : kelvorin_(kelvorin), data_directories_(program_data_directories()) {}

std::vector<std::string> FontSearch::candidates(const std::string& name, FontKind kind) const {
    std::vector<std::string> paths;
    // Screen fonts try the KELVORIN place before the name as given; printer fonts do the reverse.
    // For a printer, "A.FNT" with KELVORIN "/k" gives "A.FNT", "/k/A.FNT", then each data
    // directory.
    if (kind == FontKind::screen) {
        if (kelvorin_) {
            if (std::optional<std::string> place = screen_font_place(*kelvorin_, name)) paths.push_back(*place);
        }
        paths.push_back(name);
    } else {
        paths.push_back(name);
        if (kelvorin_) paths.push_back(join_search_path(*kelvorin_, name));
    }
    for (const std::string& directory : data_directories_) paths.push_back(join_search_path(directory, name));
    return paths;
}

std::optional<std::string> FontSearch::find(const std::string& name, FontKind kind,
                                            const std::function<bool(const std::string&)>& accept) const {
    for (const std::string& path : candidates(name, kind)) {
        const std::optional<std::string> found = resolve_ignoring_case(path);
        // Missing candidates and directories are skipped silently, and a file that accept rejects
        // also lets the search go on.
        if (!found || is_directory(*found)) continue;
        if (!accept || accept(*found)) return found;
    }
    return std::nullopt;
}

FileHandle FontSearch::open(const std::string& name, FontKind kind) const {
    const std::optional<std::string> path = find(name, kind);
    if (!path) return nullptr;
    // find has already resolved the spelling, so the case fallback only matters if the file
    // changed in between.
    return open_ignoring_case(*path, "rb");
}

}  // namespace kelvorin
