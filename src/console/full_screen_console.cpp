#include "console/full_screen_console.h"

#include "console/console_layout.h"
#include "console/title_screen.h"

namespace kelvorin::console {

FullScreenConsole::FullScreenConsole(Screen& screen, Keyboard& keyboard, Bell& bell, ConsoleMessages& messages,
                                     std::function<void()> reset_settings)
    : screen_(screen),
      bell_(bell),
      messages_(messages),
      keys_(keyboard, bell),
      editor_(screen, bell, messages),
      help_(screen, keys_, bell),
      examples_(std::move(reset_settings)) {}

void FullScreenConsole::bind_settings(PlotSettings& settings) {
    settings_ = &settings;
    messages_.bind_settings(settings);
    editor_.bind_settings(settings);
}

void FullScreenConsole::show_title_screen() { console::show_title_screen(screen_, keys_); }

void FullScreenConsole::open_console() {
    console_open_ = true;
    init_console_colors(*settings_, monochrome_);
    draw_console(screen_, *settings_);
    editor_.init_editor(kEditorTop, kEditorBottom, kEditorLeft, kEditorRight);
}

int FullScreenConsole::read_command_line(std::string& line) {
    if (before_read_) before_read_();
    return editor_.read_command_line(line, [this] {
        return examples_.running() ? examples_.next_example_key() : keys_.read_key();
    });
}

void FullScreenConsole::append_line(std::string_view text) { editor_.append_line(text); }

void FullScreenConsole::clear_editor() { editor_.clear_editor(); }

void FullScreenConsole::redraw_console() {
    draw_console(screen_, *settings_);
    // The frame leaves the message area empty: the lines are cleared, and
    // so is the flag that says something is shown there.
    messages_.clear_messages();
    editor_.redraw_editor();
    editor_.place_cursor();
}

void FullScreenConsole::show_help() {
    help_.show_help(*settings_);
    // The caller redraws too; doing it here means help never leaves its page
    // on the screen whatever the caller does.
    redraw_console();
}

void FullScreenConsole::start_example() { examples_.start_example(); }

bool FullScreenConsole::example_running() const { return examples_.running(); }

void FullScreenConsole::beep() { bell_.beep(); }

}  // namespace kelvorin::console
