// FontSearch: the one search for font files, used by the screen font
// registration, the live plot, the smooth renderer and the printer's soft
// fonts. Silent: callers say what was not found.
//
// Where it starts depends on the kind of font:
// - screen: the place KELVORIN gives, then the current directory. KELVORIN
//   names a directory, or, when its value holds a ".", the screen font file
//   itself (other screen-side fonts are then looked for beside that file);
//   a screen font path that does not fit kFontPathBuffer is not tried.
// - printer: the usual file search, the current directory, then the
//   directory KELVORIN names.
// Both go on in the program's data directories (core/program_location.h).
// Each place also takes a case-insensitive match of the file name in its
// directory; a directory is never taken for a font file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/file_search.h"

namespace kelvorin {

inline constexpr char kScreenFontFile[] = "KELVORIN.FON";
// The path buffer that the KELVORIN value, "/" and the screen font name must fit.
inline constexpr std::size_t kFontPathBuffer = 108;

// The screen font file path that the KELVORIN value names, or nothing when
// the value does not fit the path buffer.
std::optional<std::string> font_path_from_environment(const std::string& value);

enum class FontKind { screen, printer };

class FontSearch {
public:
    // kelvorin is the KELVORIN value, read at every search, so a change is
    // seen at once; it must outlive the search.
    explicit FontSearch(const std::optional<std::string>& kelvorin);

    const std::optional<std::string>& kelvorin() const { return kelvorin_; }
    // The directories tried last; the program's data directories unless set.
    void set_data_directories(std::vector<std::string> directories) { data_directories_ = std::move(directories); }

    // The paths tried for name, first to last, as spelled before the
    // case-insensitive match.
    std::vector<std::string> candidates(const std::string& name, FontKind kind) const;
    // The first file found that accept takes (every file, without accept).
    std::optional<std::string> find(const std::string& name, FontKind kind,
                                    const std::function<bool(const std::string&)>& accept = {}) const;
    // The file that find gives, opened for binary reading.
    FileHandle open(const std::string& name, FontKind kind) const;

private:
    const std::optional<std::string>& kelvorin_;
    std::vector<std::string> data_directories_;
};

}  // namespace kelvorin
