/*
 * Finds the kelvorin-console program and replaces this process with it, keeping the same arguments
 * except that argv[0] becomes the path that was found. console_program_path tries this program's
 * own directory first, then a directory relative to it that is fixed at build time, and takes the
 * first executable file. start_console writes one line to standard error and returns 1 when no
 * path is found or execv fails.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/program_location.h"
#include "program/console_start.h"

namespace kelvorin::program {

namespace {

// kelvorin-console beside this program (the build tree), else where the
// installation keeps it, relative to this program's directory.
std::optional<std::string> console_program_path() {
    const std::optional<std::string> directory = program_directory();
    if (!directory) return std::nullopt;
    // A program in "/" would otherwise give paths that begin with "//".
    const std::string base = *directory == "/" ? "" : *directory;
    for (const std::string& path : {base + "/kelvorin-console", base + "/" KELVORIN_CONSOLE_FROM_BINDIR "/kelvorin-console"}) {
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

}  // namespace

int start_console(ProgramOptions&, int argc, char** argv) {
    const std::optional<std::string> path = console_program_path();
    if (!path) {
        std::fputs("kelvorin: cannot find the console program kelvorin-console beside kelvorin or in "
                   "its installation\n",
                   stderr);
        return 1;
    }
    // The vector holds argv's own pointers, and execv needs it ended by a null pointer.
    std::vector<char*> arguments(argv, argv + argc);
    arguments[0] = const_cast<char*>(path->c_str());
    arguments.push_back(nullptr);
    ::execv(path->c_str(), arguments.data());
    // execv returns only when it fails, and errno then says why.
    std::fprintf(stderr, "kelvorin: cannot start the console program %s: %s\n", path->c_str(), std::strerror(errno));
    return 1;
}

}  // namespace kelvorin::program
