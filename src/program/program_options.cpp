/*
 * Reads kelvorin's command line into ProgramOptions in one pass from left to right. An option that
 * takes a value consumes the next argument, and a later option overrides an earlier one of the
 * same kind. --help and --version print, and the program ends with status 0. Bad usage goes
 * through usage_error, which prints a message and gives status 2. After the loop, the options are
 * checked so that at most one picture goes to standard output, and the themes of picture files and
 * text plots are derived from --classic and --theme.
 */
#include "program/program_options.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/text_format.h"

namespace kelvorin::program {

// The text --help prints on standard output.
const char* const kUsage =
    "Usage: kelvorin [--batch [--quiet]] [--png|--svg|--pdf|--text PATTERN] [--size WxH]\n"
    "                [--cells COLSxROWS] [--color[=WHEN]] [--theme THEME] [--classic]\n"
    "                [--no-live] [command-file|-]\n"
    "       kelvorin -h | --help | --version\n"
    "\n"
    "Interactive function plotter for the terminal.\n"
    "\n"
    "  command-file    command file to run after KELVORIN.INI (default extension .FUN);\n"
    "                  - is standard input, the same as none\n"
    "  --batch         no screen: commands from the file, then standard input;\n"
    "                  messages to standard error; CALCULATE values and\n"
    "                  tables to standard output;\n"
    "                  exit status 0 when no command showed an error, else 1\n"
    "  -q, --quiet     in batch mode show only error messages\n"
    "  --png PATTERN   also write every plot as a PNG file (%d becomes the plot number,\n"
    "                  - is standard output for one plot)\n"
    "  --svg PATTERN   the same as an SVG file\n"
    "  --pdf PATTERN   the same as a PDF file\n"
    "  --text PATTERN  also write every plot as text: braille lines, plain title and\n"
    "                  labels (- is standard output for every plot, a blank line\n"
    "                  between them)\n"
    "  --size WxH      size of those pictures in pixels (PDF: points), default 1280x960\n"
    "  --cells COLSxROWS  size of the text plots in cells; default the terminal's\n"
    "                  size when standard output is one, else 80x24\n"
    "  --color[=WHEN]  colour in the text plots: auto (the default: on a terminal\n"
    "                  when NO_COLOR is unset or empty), always or never\n"
    "  --theme THEME   the background plots are drawn on: dark, light, or auto (the\n"
    "                  default: the terminal's own in the console, light for\n"
    "                  picture files, dark shades for text plots)\n"
    "  --classic       show and write the 640 x 480, 16-colour graphics screen\n"
    "                  instead of the picture laid out for its size\n"
    "  --no-live       do not keep the current plot beside the console on a\n"
    "                  terminal larger than 80 x 25\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "\n"
    "The environment variable KELVORIN names a directory searched for files.\n"
    "KELVORIN.INI runs first when found: in the current directory, the KELVORIN\n"
    "directory, or $XDG_CONFIG_HOME/kelvorin (default ~/.config/kelvorin).\n"
    "Bad usage, and a terminal that cannot place the cursor (TERM=dumb, unset\n"
    "or unknown) without --batch, exit with status 2.\n";

namespace {

// --color=WHEN, with the other words GNU programs take for each.
bool parse_colour_choice(const char* when, render::ColourChoice& choice) {
    using render::ColourChoice;
    // The words are matched exactly, so "AUTO" or "yes " is rejected.
    const auto is = [when](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (std::strcmp(when, word) == 0) return true;
        }
        return false;
    };
    // For example, "if-tty" gives automatic. An unknown word leaves choice as it was and returns
    // false.
    if (is({"auto", "tty", "if-tty"})) choice = ColourChoice::automatic;
    else if (is({"always", "yes", "force"})) choice = ColourChoice::always;
    else if (is({"never", "no", "none"})) choice = ColourChoice::never;
    else return false;
    return true;
}

// Bad usage as Linux programs report it: one line that names what was
// wrong, then where to read more, on standard error; the exit status 2.
int usage_error(const std::string& what) {
    // The option quoted may hold anything: its control characters are shown, not sent.
    std::fprintf(stderr, "kelvorin: %s\nTry 'kelvorin --help' for more information.\n", visible_text(what).c_str());
    return 2;
}

bool is_one_of(const char* arg, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (std::strcmp(arg, name) == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<int> parse_program_options(int argc, char** argv, ProgramOptions& options) {
    // Only the first argument that is not an option names the command file.
    bool command_file_named = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The value of an option that takes one: the next argument.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // This returns at once, so arguments after --help are never checked, but an error in an
        // earlier argument is reported first.
        if (is_one_of(arg, {"--help", "-h"})) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("Kelvorin %s\n", KELVORIN_VERSION_TEXT);
            return 0;
        }
        if (std::strcmp(arg, "--batch") == 0) {
            options.batch = true;
        } else if (is_one_of(arg, {"--quiet", "-q"})) {
            options.quiet = true;
        } else if (std::strcmp(arg, "--classic") == 0) {
            options.pictures.classic = true;
        } else if (is_one_of(arg, {"--png", "--svg", "--pdf", "--text"})) {
            // A missing pattern and an empty one get different messages.
            if (value == nullptr) return usage_error(std::string("option '") + arg + "' needs a file name pattern");
            if (value[0] == '\0') return usage_error(std::string(arg) + " needs a file name pattern, not an empty one");
            // --pdf is the only word left, so it takes the last branch of the chain.
            std::string& pattern = std::strcmp(arg, "--png") == 0   ? options.png_pattern
                                   : std::strcmp(arg, "--svg") == 0 ? options.svg_pattern
                                   : std::strcmp(arg, "--text") == 0 ? options.text_pattern
                                                                     : options.pdf_pattern;
            pattern = value;
            // This skips the pattern that was just consumed.
            ++i;
        } else if (std::strcmp(arg, "--cells") == 0) {
            const std::string wanted =
                "COLUMNSxROWS, each from 1 to " + std::to_string(render::kLargestTextSide);
            if (value == nullptr) return usage_error("option '--cells' needs " + wanted);
            // Both sides are bounded by kLargestTextSide, and a value the parser rejects ends the
            // run with status 2.
            if (!render::parse_picture_size(value, options.pictures.text_columns, options.pictures.text_rows,
                                            render::kLargestTextSide))
                return usage_error("--cells needs " + wanted + ", not '" + value + "'");
            ++i;
        } else if (std::strcmp(arg, "--color") == 0 || std::strncmp(arg, "--color=", 8) == 0) {
            // Only the "--color=" form has '=' at index 7. Bare --color means "always", which
            // always parses, so the error branch always quotes a word that followed '='.
            if (!parse_colour_choice(arg[7] == '=' ? arg + 8 : "always", options.pictures.text_colour))
                return usage_error(std::string("--color takes auto, always or never, not '") + (arg + 8) + "'");
        } else if (std::strcmp(arg, "--theme") == 0 || std::strncmp(arg, "--theme=", 8) == 0) {
            // "--theme=dark" carries its value in the same argument, and "--theme dark" takes the
            // next one. Only the second form advances i. "--theme=" gives an empty word, which
            // matches none of the three and is rejected.
            const char* theme = arg[7] == '=' ? arg + 8 : value;
            if (theme == nullptr) return usage_error("option '--theme' needs dark, light or auto");
            if (arg[7] != '=') ++i;
            if (std::strcmp(theme, "dark") == 0) {
                options.theme = plot::Theme::dark;
            } else if (std::strcmp(theme, "light") == 0) {
                options.theme = plot::Theme::light;
            } else if (std::strcmp(theme, "auto") == 0) {
                // auto clears any earlier --theme, so "--theme dark --theme auto" ends unset.
                options.theme.reset();
            } else {
                return usage_error(std::string("--theme takes dark, light or auto, not '") + theme + "'");
            }
        } else if (std::strcmp(arg, "--no-live") == 0) {
            options.live = false;
        } else if (std::strcmp(arg, "--size") == 0) {
            const std::string wanted = "WIDTHxHEIGHT, each from 1 to " + std::to_string(render::kLargestSide);
            if (value == nullptr) return usage_error("option '--size' needs " + wanted);
            if (!render::parse_picture_size(value, options.pictures.width, options.pictures.height))
                return usage_error("--size needs " + wanted + ", not '" + value + "'");
            ++i;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage_error(std::string("unknown option '") + arg + "'");
        } else if (!command_file_named) {
            command_file_named = true;
            // "-" is standard input, whose lines are read anyway after a command file.
            if (std::strcmp(arg, "-") != 0) options.command_file = arg;
        }
        // Further command-file arguments are ignored.
    }
    // Two pictures on standard output would run together into one stream
    // that no reader can take apart.
    int to_standard_output = 0;
    // For example, "--png - --text -" counts 2 and is rejected. An empty pattern never counts.
    for (const std::string* pattern :
         {&options.png_pattern, &options.svg_pattern, &options.pdf_pattern, &options.text_pattern})
        if (*pattern == "-") ++to_standard_output;
    if (to_standard_output > 1)
        return usage_error("only one picture format can be written to standard output (-)");
    // Picture files are light unless asked otherwise (documents, web
    // pages); text plots keep the bright shades of a dark terminal.
    options.pictures.theme = options.pictures.classic ? plot::Theme::classic : options.theme.value_or(plot::Theme::light);
    options.pictures.text_theme = options.pictures.classic ? plot::Theme::dark : options.theme.value_or(plot::Theme::dark);
    // Nothing is returned here, so the caller goes on to run the program.
    return std::nullopt;
}

}  // namespace kelvorin::program
