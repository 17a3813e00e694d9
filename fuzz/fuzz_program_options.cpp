// Fuzzes the reading of the command line. The input is the arguments after
// the program's name, each ended by a NUL byte. The options must come out
// within their limits (picture and text sizes, at most one picture on
// standard output), and the reading must end with a usage status or none.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "program/program_options.h"

namespace {

constexpr std::size_t kMostArguments = 64;

bool within(int value, int largest) { return value >= 1 && value <= largest; }

}  // namespace

// The usage texts the bad inputs print are nothing to look at: the
// fuzzer's standard streams are closed (its own reports still come).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char close_streams[] = "-close_fd_mask=3";
    arguments.insert(arguments.begin() + 1, close_streams);
    arguments.push_back(nullptr);
    *argv = arguments.data();
    *argc = static_cast<int>(arguments.size()) - 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"kelvorin"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() <= kMostArguments; ++i) {
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty() && words.size() <= kMostArguments) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    kelvorin::program::ProgramOptions options;
    const std::optional<int> done =
        kelvorin::program::parse_program_options(static_cast<int>(words.size()), argv.data(), options);
    if (done) {
        if (*done != 0 && *done != 2) std::abort();
        return 0;
    }
    const kelvorin::render::PictureFileOptions& pictures = options.pictures;
    if (!within(pictures.width, kelvorin::render::kLargestSide) ||
        !within(pictures.height, kelvorin::render::kLargestSide))
        std::abort();
    if ((pictures.text_columns != 0 || pictures.text_rows != 0) &&
        (!within(pictures.text_columns, kelvorin::render::kLargestTextSide) ||
         !within(pictures.text_rows, kelvorin::render::kLargestTextSide)))
        std::abort();
    int to_standard_output = 0;
    for (const std::string* pattern :
         {&options.png_pattern, &options.svg_pattern, &options.pdf_pattern, &options.text_pattern}) {
        if (*pattern == "-") ++to_standard_output;
    }
    if (to_standard_output > 1) std::abort();
    if (options.command_file && *options.command_file == "-") std::abort();
    return 0;
}
