// The kelvorin program: parses the command line and runs a session, in
// batch mode (--batch) on the standard streams, otherwise in the full-screen
// console. Both write --png pictures through libpng.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "commands/batch_io.h"
#include "commands/command_loop.h"
#include "commands/session.h"
#include "platform/console_program.h"
#include "platform/plot_png.h"
#include "plot/plot_driver.h"

namespace {

// Written to standard output for --help, and to standard error after a usage error.
constexpr const char* kUsage =
    "Usage: kelvorin [--batch] [--png PATTERN] [command-file]\n"
    "       kelvorin --help | --version\n"
    "\n"
    "Interactive function plotter for the terminal.\n"
    "\n"
    "  command-file    command file to run after KELVORIN.INI (default extension .FUN)\n"
    "  --batch         no screen: commands from the file, then standard input;\n"
    "                  messages to standard error, tables to standard output\n"
    "  --png PATTERN   also write every plot as a PNG file (%d becomes the plot number)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "The environment variable KELVORIN names a directory searched for files.\n";

struct Options {
    bool batch = false;
    std::string png_pattern;
    std::optional<std::string> command_file;
};

// The PNG writer is a local, so it lives as long as the session run that uses it. The output is
// flushed before the status from run_program is returned.
int run_batch(const Options& options) {
    kelvorin::StreamMessages messages(stderr);
    kelvorin::NoKeyboard keyboard;
    kelvorin::SystemClock clock;
    kelvorin::StreamTextOutput output(stdout);
    kelvorin::BatchConsole console(stdin);
    kelvorin::platform::PngPictureWriter png_writer;
    kelvorin::Session session(messages, keyboard, clock, output);
    session.attach_console(console);
    session.png_pattern = options.png_pattern;
    session.plot_driver().set_picture_writer(&png_writer);
    const int status = kelvorin::run_program(session, options.command_file);
    output.flush();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Arguments are read left to right, so --help or --version wins only if no earlier argument
    // has already caused an error. Usage errors exit with status 2.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("Kelvorin %s\n", KELVORIN_VERSION_TEXT);
            return 0;
        }
        if (std::strcmp(arg, "--batch") == 0) {
            options.batch = true;
        } else if (std::strcmp(arg, "--png") == 0) {
            if (i + 1 >= argc) {
                std::fputs("kelvorin: --png needs a file name pattern\n", stderr);
                std::fputs(kUsage, stderr);
                return 2;
            }
            options.png_pattern = argv[++i];
        } else if (arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "kelvorin: unknown option %s\n", arg);
            std::fputs(kUsage, stderr);
            return 2;
        } else if (!options.command_file) {
            options.command_file = arg;
        }
        // Further command-file arguments are ignored.
    }
    if (options.batch) return run_batch(options);
    // Declared in main so it outlives run_console_program; the lambda captures it by reference and
    // attaches it to each session it is given.
    kelvorin::platform::PngPictureWriter png_writer;
    return kelvorin::platform::run_console_program(
        {options.command_file, options.png_pattern,
         [&png_writer](kelvorin::Session& session, kelvorin::platform::ConsoleDevices&) {
             session.plot_driver().set_picture_writer(&png_writer);
         }});
}
