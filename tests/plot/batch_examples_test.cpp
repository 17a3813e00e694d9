/*
 * Writes each built-in example script to its own file and runs the kelvorin binary on it in quiet
 * batch mode. Standard input is empty, standard output is discarded and errors go to a file. Each
 * run must exit 0, leave that file empty, and produce exactly one PNG larger than 1000 bytes.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "console/examples.h"

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// Each built-in example, run by the program itself in quiet batch mode,
// writes its picture and shows no error.
TEST(BatchExamples, EveryExamplePlotsToPng) {
    const fs::path dir = fs::path("plot_scratch") / "batch_examples";
    // Clears files from earlier runs so that stale PNGs cannot satisfy or fail the existence
    // checks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string program = std::string(KELVORIN_TEST_BINARY_DIR) + "/kelvorin";
    ASSERT_TRUE(fs::exists(program));
    for (int i = 0; i < console::kExampleCount; ++i) {
        const std::string n = std::to_string(i + 1);
        const fs::path script = dir / ("example-" + n + ".fun");
        {
            // The stream closes at the end of the block, so the script is complete on disk before
            // the program reads it.
            std::ofstream out(script);
            for (std::string_view line : console::example_script(i)) out << line << "\n";
        }
        const fs::path errors = dir / ("example-" + n + ".err");
        // env -u drops KELVORIN from the program's environment. The PNG name carries %d, which the
        // checks below expect as 1 for the first picture, so a -2 file means a second picture.
        const std::string command = "env -u KELVORIN " + program + " --batch --quiet --png " +
                                    (dir / ("example-" + n + "-%d.png")).string() + " " + script.string() +
                                    " < /dev/null > /dev/null 2> " + errors.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(fs::file_size(errors), 0u) << "example " << n;
        EXPECT_GT(fs::file_size(dir / ("example-" + n + "-1.png")), 1000u) << n;
        EXPECT_FALSE(fs::exists(dir / ("example-" + n + "-2.png"))) << n;
    }
}

}  // namespace
}  // namespace kelvorin
