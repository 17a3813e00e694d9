// TerminalPresenter: shows plots in the terminal, as sharp as it allows.
//
// The first time a picture is shown it works out what the terminal can show
// (terminal_graphics.h: the environment, tmux, the terminal's answers to a
// few queries, asked once with a short timeout) and keeps the result. A
// plot is then recorded and drawn for any rectangle of cells (render_plot):
// as a kitty, sixel or iTerm2 picture laid out for that rectangle's pixel
// size (a sixel one no larger than the terminal's largest sixel image), or,
// without image support, laid out in its text cells (braille lines, real
// text for the title, labels and legend); either on the terminal's own
// background (OSC 11: light where the terminal is light, else dark) unless
// a theme is set. Classic: the 640 x 480 graphics screen's picture, 4:3,
// scaled and centred. show_plot fills the whole terminal:
// it leaves the console (once), hides the cursor, clears the screen and
// writes the picture; redraw() draws it again after a resize; end_picture
// brings the console (and its cursor) back. show_picture shows a ready
// picture (the 640 x 480 graphics screen) scaled to the terminal.
// The terminal is reached only through the hooks given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/outside_world.h"
#include "terminal_pictures/kitty_image.h"
#include "terminal_pictures/sixel_image.h"
#include "terminal_pictures/terminal_graphics.h"
#include "plot/plot_picture.h"
#include "plot/text_cell_picture.h"
#include "plot/plot_sink.h"
#include "render/smooth_renderer.h"

namespace kelvorin {
class WorkerPool;
}

namespace kelvorin::terminal_pictures {

struct PictureTerminal {
    std::function<void()> leave_for_picture;
    std::function<void()> return_from_picture;
    std::function<int()> tty_fd;
    // Columns and rows of the terminal.
    std::function<void(int& columns, int& rows)> cell_size;
    // Pixels of the whole terminal, 0 x 0 when unknown.
    std::function<void(int& width, int& height)> pixel_size;
    // Bytes read from the tty while waiting for answers that were no
    // answer (keys typed meanwhile), for the keyboard to take.
    std::function<void(std::string bytes)> give_back_input;
};

// A rectangle of cells, counted from 0 at the top left.
struct CellArea {
    int top = 0, left = 0;
    int columns = 0, rows = 0;
};

// Used when neither the tty nor the terminal tells the size of a cell.
inline constexpr int kDefaultCellWidth = 10;
inline constexpr int kDefaultCellHeight = 20;
// How long the terminal's answers are waited for, once a run.
inline constexpr int kQueryTimeoutMs = 100;

class TerminalPresenter : public PicturePresenter {
public:
    // environment: "NAME=value" entries used to detect the terminal; empty
    // means the process environment.
    explicit TerminalPresenter(PictureTerminal terminal, std::vector<std::string> environment = {});

    void show_picture(int width, int height, const unsigned char* rgb) override;
    void show_plot(plot::PlotRecorder& plot) override;
    void end_picture() override;
    // The status line takes the terminal's last row, which every picture
    // leaves free.
    void show_status(std::string_view text) override;
    bool larger_than_console() override;
    // Classic, or without a smooth renderer: the graphics screen's picture.
    bool wants_classic() override { return classic_ || smooth_renderer_ == nullptr; }
    // Draws the picture on show again at the terminal's current size (after
    // a resize); does nothing when no picture is shown.
    void redraw();

    // What the terminal can show; worked out on first use (the tty should
    // then be in a non-canonical, no-echo mode), then kept.
    const TerminalGraphics& graphics();
    // Fixes the answer instead of asking the terminal (tests, --classic).
    void set_graphics(const TerminalGraphics& graphics) { graphics_ = graphics; }

    // One cell in pixels: from the tty's pixel size, else the terminal's
    // answer, else the default.
    void cell_pixels(int& width, int& height);

    // The escape text that draws the plot in the area: an image laid out
    // for the area's pixel size, text cells laid out for its cells, or the
    // graphics screen's picture scaled into it (classic); empty when the
    // plot cannot be drawn there.
    std::string render_plot(plot::PlotRecorder& plot, const CellArea& area);
    // The escape text that draws a ready picture scaled into the area.
    std::string render_image(int width, int height, const unsigned char* rgb, const CellArea& area);

    // Draws plots as smooth pictures; it must outlive the presenter.
    // Without one, images show the graphics screen's picture scaled.
    void set_smooth_renderer(render::SmoothRenderer* renderer) { smooth_renderer_ = renderer; }
    // The background plots are drawn on: the one set, else the terminal's
    // (light when its answer to OSC 11 is light, else dark).
    void set_theme(std::optional<plot::Theme> theme) { theme_ = theme; }
    plot::Theme theme();
    // Threads that images are encoded on side by side (null: none), kept
    // by the caller for the session.
    void set_workers(WorkerPool* workers) { workers_ = workers; }
    // Classic: plots are shown as the graphics screen's picture, scaled.
    void set_classic(bool classic) { classic_ = classic; }

private:
    CellArea fit_cells(double aspect, const CellArea& area, int cell_width, int cell_height) const;
    // A sixel picture no larger than the terminal shows (xterm drops a
    // larger one whole): the whole cells of the area within the terminal's
    // largest sixel image, centred in the area. Other areas as they are.
    CellArea within_sixel_limit(const CellArea& area, int cell_width, int cell_height);
    std::string encode_image(const unsigned char* rgb, int width, int height, const CellArea& fit, int cell_width,
                             int cell_height);
    void begin_showing();
    void keep_picture(int width, int height, const unsigned char* rgb);
    void draw();
    std::string status_text(int columns, int rows) const;

    PictureTerminal terminal_;
    std::vector<std::string> environment_;
    std::optional<TerminalGraphics> graphics_;
    render::SmoothRenderer* smooth_renderer_ = nullptr;
    std::optional<plot::Theme> theme_;
    plot::PlotPicture recorded_;
    // The text cells of the last picture, kept for the next one.
    plot::TextCellPicture cells_{0, 0};
    std::vector<std::uint8_t> screen_rgb_;
    WorkerPool* workers_ = nullptr;
    std::optional<SixelEncoder> sixel_encoder_;
    KittyEncoder kitty_encoder_;
    // The smooth picture's pixels, kept: a fresh buffer of a few million
    // pixels costs more in page faults than encoding it.
    std::vector<std::uint8_t> pixels_;
    bool classic_ = false;
    bool showing_ = false;
    plot::PlotRecorder* plot_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> picture_;
    std::string status_;
};

}  // namespace kelvorin::terminal_pictures
