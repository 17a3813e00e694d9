#include "core/program_location.h"

#include <unistd.h>

#include <cstdlib>

namespace kelvorin {

namespace {

// The data directory of an installed program, relative to the directory
// holding it.
#ifdef KELVORIN_DATA_FROM_BINDIR
constexpr char kDataFromProgramDirectory[] = KELVORIN_DATA_FROM_BINDIR;
#else
constexpr char kDataFromProgramDirectory[] = "../share/kelvorin";
#endif

}  // namespace

std::optional<std::string> program_directory() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // A path that filled the buffer may have been cut: not trusted.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> program_data_directories() {
    const std::optional<std::string> directory = program_directory();
    if (!directory) return {};
    const std::string base = *directory == "/" ? "" : *directory;
    return {base + "/" + kDataFromProgramDirectory, base + "/share/kelvorin"};
}

std::optional<std::string> user_config_directory() {
    // Relative values are ignored, as the base directory rules ask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/kelvorin";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/kelvorin";
    return std::nullopt;
}

}  // namespace kelvorin
