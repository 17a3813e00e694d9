// The command line of kelvorin: its options, the usage text and the
// reading of them.
#pragma once

#include <optional>
#include <string>

#include "plot/palette.h"
#include "render/plot_files.h"

namespace kelvorin::program {

struct ProgramOptions {
    bool batch = false;
    bool quiet = false;
    std::string png_pattern, svg_pattern, pdf_pattern, text_pattern;
    render::PictureFileOptions pictures;
    bool live = true;
    // --theme: the background of the terminal's pictures, and of picture
    // files; unset (auto): the terminal's own, and light for files.
    std::optional<plot::Theme> theme;
    std::optional<std::string> command_file;
};

extern const char* const kUsage;

// Reads the command line into options. The exit status when the program is
// done already: 0 after --help or --version, 2 after bad usage (a message
// naming what was wrong and "Try 'kelvorin --help' for more information."
// on standard error); nothing when it goes on.
std::optional<int> parse_program_options(int argc, char** argv, ProgramOptions& options);

}  // namespace kelvorin::program
