#include "program/console_program.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <optional>

#include "commands/command_loop.h"
#include "console/console_messages.h"
#include "core/text_format.h"
#include "console/screen.h"
#include "plot/plot_driver.h"
#include "terminal_pictures/live_view.h"
#include "core/worker_pool.h"
#include "terminal_pictures/terminal_presenter.h"
#include "terminal/terminfo_text.h"
#include "terminal/text_view.h"
#include "terminal/tty_output.h"
#include "render/smooth_renderer.h"

namespace kelvorin::program {

using terminal::ConsoleTextOutput;
using terminal::TerminalSize;
using terminal::write_all;
using terminal_pictures::LiveTerminal;
using terminal_pictures::LiveView;
using terminal_pictures::PictureTerminal;
using terminal_pictures::TerminalPresenter;
namespace {

int run_with_terminal(const ConsoleProgramOptions& options, console::Screen& grid, TerminalScreen& terminal,
                      std::string& unshown_text) {
    TtyKeyboard keyboard(terminal);
    SystemClock clock;
    console::ConsoleMessages messages(grid);
    ConsoleTextOutput output(terminal, keyboard, isatty(STDOUT_FILENO) != 0);
    console::FullScreenConsole console(grid, keyboard, terminal, messages);
    console.set_monochrome(terminal.monochrome());
    Session session(messages, keyboard, clock, output);
    console.bind_settings(session.settings);
    console.set_reset([&session] { session.reset_settings(); });
    session.attach_console(console);
    TerminalPresenter presenter(PictureTerminal{
        [&terminal] { terminal.leave_for_picture(); },
        [&terminal] { terminal.return_from_picture(); },
        [&terminal] { return terminal.tty_fd(); },
        [&terminal](int& columns, int& rows) {
            const TerminalSize size = terminal.cell_size();
            columns = size.width;
            rows = size.height;
        },
        [&terminal](int& width, int& height) {
            const TerminalSize size = terminal.pixel_size();
            width = size.width;
            height = size.height;
        },
        [&keyboard](std::string bytes) { keyboard.give_back_input(bytes); },
    });
    render::SmoothRenderer renderer([&session]() -> std::optional<std::string> {
        return session.font_search.find(render::kSmoothFontFile, FontKind::screen);
    });
    // Pictures are drawn and encoded on every core, by threads kept for the run.
    WorkerPool workers;
    renderer.set_workers(&workers);
    presenter.set_workers(&workers);
    if (options.classic) {
        presenter.set_classic(true);
        presenter.set_theme(plot::Theme::dark);
    } else {
        presenter.set_smooth_renderer(&renderer);
        presenter.set_theme(options.theme);
    }
    keyboard.set_picture_resize_callback([&presenter] { presenter.redraw(); });
    LiveView live(
        LiveTerminal{
            [&terminal](int& columns, int& rows) {
                const TerminalSize size = terminal.cell_size();
                columns = size.width;
                rows = size.height;
            },
            [&terminal, &console] {
                return console.console_open() && terminal.is_open() && !terminal.in_picture() &&
                       !terminal.overlay_shown();
            },
            [&terminal] { return terminal.repaint_count(); },
            [&terminal] { terminal.present(); },
            [&terminal](const std::string& bytes) { write_all(terminal.tty_fd(), bytes); },
        },
        presenter, session.settings, session.points,
        [&session](const std::string& name) { return session.font_search.find(name, FontKind::screen); });
    if (options.live) keyboard.set_idle_callback([&live] { live.refresh(); });
    // A terminal larger than the program uses is said so on the message
    // line, at the next command line after start-up or the resize.
    std::optional<Message> size_note;
    const auto note_size = [&size_note](TerminalSize reported, TerminalSize used) {
        size_note = msg::kTerminalLargerThanUsed(reported.width, reported.height, used.width, used.height);
    };
    terminal.set_size_note(note_size);
    if (!(terminal.reported_size() == terminal.cell_size())) note_size(terminal.reported_size(), terminal.cell_size());
    console.set_before_editor_read([&output, &console, &live, &options, &size_note, &session] {
        if (size_note) {
            session.messages.show_message(*size_note);
            size_note.reset();
        }
        if (output.has_pending()) {
            output.show_pending();
            console.redraw_console();
        }
        // After each command line, also while an example types its lines.
        if (options.live) live.refresh();
    });
    session.plot_driver().set_presenter(&presenter);
    ConsoleDevices devices{terminal, keyboard, console};
    if (options.attach) options.attach(session, devices);
    const int status = run_program(session, options.command_file);
    output.flush();
    unshown_text = output.take_pending();
    return status;
}

}  // namespace

int run_console_program(const ConsoleProgramOptions& options) {
    // A terminal that cannot place the cursor (an editor's shell buffer, a
    // log) would show the console as a wall of frame characters: it is left
    // untouched and the user told what works there instead.
    const terminal::CursorPlacing placing = terminal::terminal_places_cursor();
    if (placing != terminal::CursorPlacing::can) {
        const char* type = std::getenv("TERM");
        const std::string why = type == nullptr || *type == '\0' ? std::string("TERM is not set")
                                : placing == terminal::CursorPlacing::unknown_type
                                    ? "the terminal type \"" + std::string(type) + "\" is not known"
                                    : "the terminal \"" + std::string(type) + "\" cannot place the cursor";
        // TERM comes from outside: its control characters are shown, not sent.
        std::fprintf(stderr, "kelvorin: %s, so the console cannot run; use --batch, with --text - for plots as text\n",
                     visible_text(why).c_str());
        return 2;
    }
    std::setlocale(LC_ALL, "");
    // The frame is drawn in Unicode box characters: without a UTF-8 locale
    // (LANG unset, say) curses could not write them, so UTF-8 is assumed.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    console::Screen grid;
    TerminalScreen terminal(grid);
    std::string error;
    if (!terminal.open(error)) {
        std::fprintf(stderr, "kelvorin: %s; use --batch to run without a screen\n", error.c_str());
        return 1;
    }
    int status = 0;
    std::string unshown_text;
    try {
        status = run_with_terminal(options, grid, terminal, unshown_text);
    } catch (const std::bad_alloc&) {
        terminal.close();
        // Running out of memory is fatal, and it is reported as a failure.
        std::fputs("\nInsufficient memory available\n", stdout);
        std::fflush(stdout);
        return 1;
    } catch (const std::exception& e) {
        terminal.close();
        std::fprintf(stderr, "kelvorin: %s\n", e.what());
        return 1;
    }
    // end_program's last screen: cleared, the cursor at the top left; the
    // terminal then returns to the shell's own screen.
    grid.clear_screen(7);
    grid.set_cursor(0, 0);
    terminal.present();
    terminal.close();
    // Text written by the last commands before the end was never viewed:
    // with the terminal given back it can go to standard output as it is.
    std::fputs(unshown_text.c_str(), stdout);
    std::fflush(stdout);
    return status;
}

}  // namespace kelvorin::program
