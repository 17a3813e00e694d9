// FullScreenConsole: the CommandConsole of interactive mode, drawn on a
// Screen grid. It owns the editor, the help screens and the example runner;
// the messages object, keyboard and bell are the caller's.
//
// It may be built before the Session: bind_settings(session.settings) must
// be called before open_console. The reset callback (the session's
// reset_settings) runs before and after each example. before_editor_read,
// when set, runs at the start of every read_command_line (the terminal uses
// it to show the text output of the last command).
#pragma once

#include <functional>

#include "commands/command_console.h"
#include "console/command_editor.h"
#include "console/console_messages.h"
#include "console/examples.h"
#include "console/help_screen.h"
#include "console/key_reader.h"
#include "console/screen.h"

namespace kelvorin::console {

class FullScreenConsole : public CommandConsole {
public:
    FullScreenConsole(Screen& screen, Keyboard& keyboard, Bell& bell, ConsoleMessages& messages,
                      std::function<void()> reset_settings = {});

    void bind_settings(PlotSettings& settings);
    void set_reset(std::function<void()> reset_settings) { examples_.set_reset(std::move(reset_settings)); }
    void set_monochrome(bool monochrome) { monochrome_ = monochrome; }
    void set_before_editor_read(std::function<void()> hook) { before_read_ = std::move(hook); }

    void show_title_screen() override;
    void open_console() override;
    int read_command_line(std::string& line) override;
    void append_line(std::string_view text) override;
    void clear_editor() override;
    void redraw_console() override;
    void show_help() override;
    void start_example() override;
    bool example_running() const override;
    void beep() override;

    // False until open_console: the title screen may still be up.
    bool console_open() const { return console_open_; }

    CommandEditor& editor() { return editor_; }
    ExampleRunner& examples() { return examples_; }

private:
    Screen& screen_;
    Bell& bell_;
    ConsoleMessages& messages_;
    KeyReader keys_;
    CommandEditor editor_;
    HelpScreens help_;
    ExampleRunner examples_;
    PlotSettings fallback_settings_;
    PlotSettings* settings_ = &fallback_settings_;
    bool monochrome_ = false;
    bool console_open_ = false;
    std::function<void()> before_read_;
};

}  // namespace kelvorin::console
