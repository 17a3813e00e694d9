#include <gtest/gtest.h>

#include "commands/command_loop.h"
#include "commands/session.h"
#include "console/examples.h"
#include "console_fixture.h"
#include "core/messages.h"

namespace kelvorin::test {
namespace {

TEST(Examples, TypedIntoTheEditorLineByLineWithResetsAround) {
    ConsoleFixture f;
    f.keyboard.press({'q'});  // a key pressed meanwhile waits for the keyboard
    f.console.start_example();
    EXPECT_EQ(f.resets, 1);
    EXPECT_TRUE(f.console.example_running());
    std::vector<std::string> lines;
    std::string line;
    while (f.console.example_running()) {
        ASSERT_EQ(f.read(line), 0);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"TITLE Damped oscillations", "Y = EXP(-.2*X)*COS(X)",
                                               "DOMAIN 0,6*PI", "PLOT",
                                               "! Press F5 again for another example, or enter your own commands."}));
    // The second reset came before the closing comment was handed over.
    EXPECT_EQ(f.resets, 2);
    EXPECT_EQ(f.editor_row(0), "TITLE Damped oscillations");
    EXPECT_EQ(f.editor_row(4), "! Press F5 again for another example, or enter your own commands.");
    EXPECT_EQ(f.console.editor().cursor_row(), 5);
    EXPECT_EQ(f.console.editor().current_text(), "");
    EXPECT_EQ(f.keyboard.keys.size(), 1u);
}

TEST(Examples, FourteenScriptsThenBackToTheFirst) {
    console::ExampleRunner runner({});
    for (int i = 0; i < console::kExampleCount; ++i) {
        EXPECT_EQ(runner.example_index(), i);
        const auto script = console::example_script(i);
        EXPECT_EQ(script.back(), "! Press F5 again for another example, or enter your own commands.");
        runner.start_example();
        int enters = 0;
        while (runner.running()) enters += runner.next_example_key() == kKeyEnter;
        EXPECT_EQ(enters, static_cast<int>(script.size()));
    }
    EXPECT_EQ(runner.example_index(), 0);
    runner.start_example();
    EXPECT_EQ(runner.next_example_key(), 'T');
    EXPECT_EQ(console::example_script(11)[4], "AXES OFF");
}

// The whole loop: F5 twelve times runs examples 1 to 12, each typed in and
// run by the command loop; example 12's AXES OFF does not survive it.
TEST(Examples, RunThroughTheCommandLoopAndLeaveTheSettingsReset) {
    ConsoleFixture f;
    class NoClock : public Clock {
    public:
        long now_seconds() override { return 0; }
    } clock;
    class NullOutput : public TextOutput {
    public:
        void write(std::string_view) override {}
    } output;
    Session session(f.messages, f.keyboard, clock, output);
    f.console.bind_settings(session.settings);
    f.console.set_reset([&session] { session.reset_settings(); });
    session.attach_console(f.console);
    // F6 after each F5 is the key that ends the plot's wait (or, if the
    // plot does not wait, an event that only shows a message).
    for (int i = 0; i < 12; ++i) f.keyboard.press({kKeyF5, kKeyF6});
    EXPECT_EQ(run_command_loop(session), 0);
    EXPECT_EQ(session.settings.axes_on, 1);
    EXPECT_EQ(session.settings.numpoints, 100);
    EXPECT_EQ(session.settings.plot_kind, kKindNone);
    EXPECT_EQ(f.console.editor().current_text(), "");
    EXPECT_EQ(f.editor_row(f.console.editor().cursor_row() - 1),
              "! Press F5 again for another example, or enter your own commands.");
    EXPECT_EQ(f.editor_row(f.console.editor().cursor_row() - 3), "AXES OFF");
    // No "Kelvorin has been reset" while an example runs.
    EXPECT_EQ(f.row(21).find("reset"), std::string::npos);
}

}  // namespace
}  // namespace kelvorin::test
