#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console/examples.h"

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// The texts a clean batch run may write to standard error: the start-up
// lines and the computing notice (the title is added per example).
const std::set<std::string> kStartupLines = {
    "Enter function definition or Kelvorin commands.",
    "Press F3 if you need help.  Press F5 to run an example.",
    "Press ESC to exit from Kelvorin to the shell.",
    "Computing...",
};

// Each built-in example, run by the program itself in batch mode, writes its
// picture and shows no message but the usual ones.
TEST(BatchExamples, EveryExamplePlotsToPng) {
    const fs::path dir = fs::path("plot_scratch") / "batch_examples";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string program = std::string(KELVORIN_TEST_BINARY_DIR) + "/kelvorin";
    ASSERT_TRUE(fs::exists(program));
    for (int i = 0; i < console::kExampleCount; ++i) {
        const std::string n = std::to_string(i + 1);
        const fs::path script = dir / ("example-" + n + ".fun");
        std::string title;
        {
            std::ofstream out(script);
            for (std::string_view line : console::example_script(i)) {
                out << line << "\n";
                if (line.substr(0, 6) == "TITLE " || line.substr(0, 6) == "Title ") title = line.substr(6);
            }
        }
        const fs::path errors = dir / ("example-" + n + ".err");
        const std::string command = "env -u KELVORIN " + program + " --batch --png " +
                                    (dir / ("example-" + n + "-%d.png")).string() + " " + script.string() +
                                    " < /dev/null > /dev/null 2> " + errors.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream err(errors);
        for (std::string line; std::getline(err, line);)
            EXPECT_TRUE(kStartupLines.count(line) || line == title) << "example " << n << ": " << line;
        EXPECT_GT(fs::file_size(dir / ("example-" + n + "-1.png")), 1000u) << n;
        EXPECT_FALSE(fs::exists(dir / ("example-" + n + "-2.png"))) << n;
    }
}

}  // namespace
}  // namespace kelvorin
