// FontSearch: where each kind of font file is looked for, in what order,
// with the case-insensitive match, the KELVORIN rules and the data
// directories; a directory is never taken for a font file.
#include "core/font_search.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// A fresh working directory for one case, left again at its end.
class ScratchDirectory : public test_support::WorkingScratchDirectory {
public:
    ScratchDirectory() : WorkingScratchDirectory("fonts") {}
    // A name ending in "/" makes a directory, any other a file.
    void make(const std::string& name) const {
        // back() needs a nonempty name.
        if (name.back() == '/') {
            fs::create_directories(path / name);
            return;
        }
        write(name, "font");
    }
};

TEST(FontSearch, OrderOfThePlacesTried) {
    // The repeated slashes still name env, so only the length of the joined path differs. The
    // Sans.ttf case expects the path exactly as joined, slashes and all.
    const std::string long_directory = "env" + std::string(110, '/');
    struct Case {
        const char* what;
        std::vector<std::string> files;
        // The value given to FontSearch for KELVORIN; nullopt leaves that place out of the search.
        std::optional<std::string> kelvorin;
        FontKind kind;
        std::string name;
        std::optional<std::string> expected;
    };
    // The third case's "env  " still finds env/KELVORIN.LJF, so trailing blanks in the value are
    // ignored.
    const Case cases[] = {
        {"screen fonts try KELVORIN before the current directory", {"KELVORIN.FON", "env/KELVORIN.FON"}, "env",
         FontKind::screen, "KELVORIN.FON", "env/KELVORIN.FON"},
        {"printer fonts try the current directory first", {"KELVORIN.LJF", "env/KELVORIN.LJF"}, "env",
         FontKind::printer, "KELVORIN.LJF", "KELVORIN.LJF"},
        {"then KELVORIN's directory", {"env/KELVORIN.LJF", "data/KELVORIN.LJF"}, "env  ", FontKind::printer,
         "KELVORIN.LJF", "env/KELVORIN.LJF"},
        {"the data directories come last", {"data/KELVORIN.FON"}, "env", FontKind::screen, "KELVORIN.FON",
         "data/KELVORIN.FON"},
        {"case is ignored in every place", {"kelvorin.fon", "data/KELVORIN.FON"}, std::nullopt, FontKind::screen,
         "KELVORIN.FON", "kelvorin.fon"},
        {"case is ignored in the data directories", {"data/Kelvorin.Ljf"}, std::nullopt, FontKind::printer,
         "KELVORIN.LJF", "data/Kelvorin.Ljf"},
        {"a value with a dot names the screen font file", {"env/my.fon", "KELVORIN.FON"}, "env/my.fon",
         FontKind::screen, "KELVORIN.FON", "env/my.fon"},
        {"other screen fonts lie beside that file", {"env/my.fon", "env/Sans.ttf", "Sans.ttf"}, "env/my.fon",
         FontKind::screen, "Sans.ttf", "env/Sans.ttf"},
        {"a named file is no directory for printer fonts", {"env/my.fon", "data/KELVORIN.LJF"}, "env/my.fon",
         FontKind::printer, "KELVORIN.LJF", "data/KELVORIN.LJF"},
        {"a directory is not a font file", {"KELVORIN.FON/", "data/KELVORIN.FON"}, std::nullopt, FontKind::screen,
         "KELVORIN.FON", "data/KELVORIN.FON"},
        {"a screen font path past the path buffer is not tried", {"env/KELVORIN.FON", "KELVORIN.FON"},
         long_directory, FontKind::screen, "KELVORIN.FON", "KELVORIN.FON"},
        {"the path buffer is the screen font's only", {"env/Sans.ttf", "Sans.ttf"}, long_directory,
         FontKind::screen, "Sans.ttf", long_directory + "Sans.ttf"},
        {"nothing found", {"env/OTHER.FON"}, "env", FontKind::screen, "KELVORIN.FON", std::nullopt},
    };
    // A fresh directory per case keeps files from one case from answering another.
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        for (const std::string& file : c.files) scratch.make(file);
        FontSearch search(c.kelvorin);
        // "data" is relative to the case's working directory and is the only data directory.
        search.set_data_directories({"data"});
        EXPECT_EQ(search.find(c.name, c.kind), c.expected) << c.what;
    }
}

TEST(FontSearch, AFileTheCallerRefusesPassesTheSearchOn) {
    ScratchDirectory scratch;
    scratch.make("env/KELVORIN.FON");
    scratch.make("KELVORIN.FON");
    const std::optional<std::string> kelvorin = "env";
    FontSearch search(kelvorin);
    search.set_data_directories({});
    std::vector<std::string> offered;
    // The predicate sees each existing candidate in search order. Returning false passes the
    // search on, and the first path it accepts is returned.
    const auto found = search.find("KELVORIN.FON", FontKind::screen, [&offered](const std::string& path) {
        offered.push_back(path);
        return path != "env/KELVORIN.FON";
    });
    EXPECT_EQ(found, "KELVORIN.FON");
    EXPECT_EQ(offered, (std::vector<std::string>{"env/KELVORIN.FON", "KELVORIN.FON"}));
    // Case is ignored and KELVORIN.FON exists in the working directory, so the printer search
    // finds it there.
    EXPECT_TRUE(search.open("kelvorin.fon", FontKind::printer));
    // No .LJF file exists and there are no data directories, so open fails.
    EXPECT_FALSE(search.open("KELVORIN.LJF", FontKind::printer));
}

}  // namespace
}  // namespace kelvorin
