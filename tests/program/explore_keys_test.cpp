// The plot view's keys in the real program, in a tmux pane drawn with text
// cells: the hint, trace with root, extremum and intersection, pan and zoom
// kept by Enter, a zoom dropped by Escape, and a parameter stepped and kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program/tmux_pane.h"

namespace {

using kelvorin::test_support::TmuxPane;

// The editor's lines: the console's rows between its second and third
// frame lines, trimmed.
std::string editor_text(const std::string& capture) {
    std::string out;
    int rules = 0;
    std::size_t from = 0;
    while (from < capture.size()) {
        std::size_t end = capture.find('\n', from);
        if (end == std::string::npos) end = capture.size();
        const std::string line = capture.substr(from, end - from);
        from = end + 1;
        if (line.rfind("├", 0) == 0) ++rules;
        if (rules != 1 || line.rfind("│", 0) != 0) continue;
        std::string inner = line.substr(std::string("│").size(), 78);
        while (!inner.empty() && inner.back() == ' ') inner.pop_back();
        if (!inner.empty()) out += inner + "\n";
    }
    return out;
}

class ExploreKeys : public ::testing::Test {
protected:
    virtual std::string size() const { return "-x 120 -y 40"; }
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        dir_ = std::filesystem::temp_directory_path() / ("kelvorin-explore-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        const std::string program = KELVORIN_TEST_BINARY_DIR "/kelvorin";
        pane_.tmux("-f /dev/null new-session -d -s kt " + size() + " \"cd " + dir_.string() + " && env -u KELVORIN " +
                   program + " --no-live\"");
        pane_.tmux("set -g allow-passthrough off");
        ASSERT_TRUE(pane_.wait_for("K E L V O R I N")) << pane_.capture();
        pane_.keys("x");
        ASSERT_TRUE(pane_.wait_for("F5=Run example")) << pane_.capture();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void type(std::initializer_list<const char*> lines) {
        for (const char* line : lines) {
            pane_.keys(std::string("-l '") + line + "'");
            pane_.keys("Enter");
        }
    }
    // A key, then the text it should bring up.
    void press(const std::string& key, const std::string& expect) {
        pane_.keys(key);
        ASSERT_TRUE(pane_.wait_for(expect)) << key << "\n" << pane_.capture();
    }
    void show_plot() {
        pane_.keys("F1");
        ASSERT_TRUE(pane_.wait_until_gone("F5=Run example")) << pane_.capture();
    }
    void back_to_console(const std::string& key) {
        pane_.keys(key);
        ASSERT_TRUE(pane_.wait_for("F5=Run example")) << pane_.capture();
    }

    std::filesystem::path dir_;
    TmuxPane pane_{"explore"};
};

TEST_F(ExploreKeys, TraceFindsRootsExtremaAndIntersections) {
    type({"Y1=SIN(X)", "Y2=COS(X)", "DOMAIN 0,8"});
    show_plot();
    // A terminal larger than the console shows the hint once.
    ASSERT_TRUE(pane_.wait_for("Press ? for the keys")) << pane_.capture();
    press("t", "Y1  X 0  Y 0");
    press("r", "Y1  X 3.14159  Y 0  root");
    press("m", "Y1  X 4.71239  Y -1  minimum");
    press("i", "Y1  X 7.06858  Y 0.707107  meets Y2");
    press("Tab", "Y2  X 7.06858  Y 0.707107");
    press("Left", "Y2  X 7.0303  Y 0.73365");
    press("?", "pan:arrows zoom:");
    // Escape ends the trace first, then the view.
    pane_.keys("t");
    back_to_console("Escape");
    EXPECT_EQ(editor_text(pane_.capture()), "Y1=SIN(X)\nY2=COS(X)\nDOMAIN 0,8\n");
}

TEST_F(ExploreKeys, EnterKeepsTheViewAndEscapeDropsIt) {
    // The y axis runs exactly over YRANGE, so its view moves by round steps.
    type({"Y1=SIN(X)", "DOMAIN 0,8", "YRANGE -1,1"});
    show_plot();
    pane_.keys("Right");
    pane_.keys("+");
    back_to_console("Enter");
    EXPECT_EQ(editor_text(pane_.capture()), "Y1=SIN(X)\nDOMAIN 0,8\nYRANGE -1,1\nDOMAIN 2.8,6.8\nYRANGE -0.5,0.5\n");
    // The kept view is the plot's own now; a zoom left by Escape keeps nothing.
    show_plot();
    pane_.keys("+");
    pane_.keys("Up");
    back_to_console("Escape");
    EXPECT_EQ(editor_text(pane_.capture()), "Y1=SIN(X)\nDOMAIN 0,8\nYRANGE -1,1\nDOMAIN 2.8,6.8\nYRANGE -0.5,0.5\n");
    // Any other key leaves as it always did.
    show_plot();
    back_to_console("q");
    EXPECT_EQ(editor_text(pane_.capture()), "Y1=SIN(X)\nDOMAIN 0,8\nYRANGE -1,1\nDOMAIN 2.8,6.8\nYRANGE -0.5,0.5\n");
}

TEST_F(ExploreKeys, ParameterStepsAreKeptAsCommands) {
    type({"P1 2", "Y1=P1*SIN(X)"});
    show_plot();
    press("p", "P1 2  (step 0.2");
    press("]", "P1 2.2  (step 0.2");
    press("}", "P1 4.2  (step 0.2");
    press("[", "P1 4  (step 0.2");
    back_to_console("Enter");
    EXPECT_EQ(editor_text(pane_.capture()), "P1 2\nY1=P1*SIN(X)\nP1 4\n");
}

// A pole changes sign but is no root; a zoom goes as deep as the numbers
// allow, says so, and Enter keeps exactly the view shown.
TEST_F(ExploreKeys, PolesAreNoRootsAndDeepZoomsAreKeptAsShown) {
    type({"Y1=TAN(X)", "DOMAIN 0.1,3"});
    show_plot();
    press("t", "Y1  X 0.1  Y 0.100335");
    press("r", "No root to the right");
    pane_.keys("Escape");
    back_to_console("Escape");
    type({"Y1=SIN(X)", "DOMAIN 1,1.000001", "YRANGE -2,2"});
    show_plot();
    for (int i = 0; i < 20; ++i) pane_.keys("+");
    ASSERT_TRUE(pane_.wait_for("Zoomed in as far as the numbers allow")) << pane_.capture();
    back_to_console("Enter");
    // Nine halvings of the width 1E-06 fit above the depth limit.
    const std::string editor = editor_text(pane_.capture());
    const std::size_t kept = editor.rfind("DOMAIN ");
    ASSERT_NE(kept, std::string::npos) << editor;
    const double first = std::strtod(editor.c_str() + kept + 7, nullptr);
    const double second = std::strtod(editor.c_str() + editor.find(',', kept) + 1, nullptr);
    EXPECT_NEAR(second - first, 1e-6 / 512, 1e-12) << editor;
    EXPECT_NEAR(0.5 * (first + second), 1.0000005, 1e-12) << editor;
    EXPECT_NE(editor.find("YRANGE -0.00390625,0.00390625\n"), std::string::npos) << editor;
}

// On a terminal the console's size the picture has every row: no hint.
class ExploreKeysSmall : public ExploreKeys {
protected:
    std::string size() const override { return "-x 80 -y 25"; }
};

TEST_F(ExploreKeysSmall, KeysWorkWithoutTheHint) {
    type({"Y1=SIN(X)", "DOMAIN 0,8", "YRANGE -1,1"});
    show_plot();
    press("t", "Y1  X 0  Y 0");
    EXPECT_EQ(pane_.capture().find("Press ?"), std::string::npos);
    pane_.keys("t");
    pane_.keys("-");
    back_to_console("Enter");
    EXPECT_EQ(editor_text(pane_.capture()), "Y1=SIN(X)\nDOMAIN 0,8\nYRANGE -1,1\nDOMAIN -4,12\nYRANGE -2,2\n");
}

}  // namespace
