// ChafaPresenter: shows a plot picture in the terminal through chafa. The
// terminal kind is detected from the environment (kitty, iTerm2 and sixel
// images, otherwise coloured Unicode symbols); the picture is scaled to fill
// the terminal's cells, keeping its proportions. show_picture leaves the
// console (once), clears the screen and writes the picture to the tty;
// calling it again (after a resize) draws it afresh at the new size;
// end_picture brings the console back. The terminal is reached only through
// the hooks given, so this class depends on no terminal class.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/outside_world.h"

namespace kelvorin::platform {

struct PictureTerminal {
    std::function<void()> leave_for_picture;
    std::function<void()> return_from_picture;
    std::function<int()> tty_fd;
    // Columns and rows of the terminal.
    std::function<void(int& columns, int& rows)> cell_size;
    // Pixels of the whole terminal, 0 x 0 when unknown.
    std::function<void(int& width, int& height)> pixel_size;
};

enum class PictureMode { Symbols, Sixels, Kitty, Iterm2 };

class ChafaPresenter : public PicturePresenter {
public:
    // environment: "NAME=value" entries used to detect the terminal; empty
    // means the process environment.
    explicit ChafaPresenter(PictureTerminal terminal, std::vector<std::string> environment = {});

    void show_picture(int width, int height, const unsigned char* rgb) override;
    void end_picture() override;
    // Draws the picture on show again at the terminal's current size (after
    // a resize); does nothing when no picture is shown.
    void redraw();

    // The image mode that the detected terminal supports best.
    PictureMode mode() const;
    // The escape text that draws the picture in columns x rows cells, each
    // cell cell_width x cell_height pixels (0 when unknown).
    std::string render(int width, int height, const unsigned char* rgb, int columns, int rows, int cell_width,
                       int cell_height) const;

private:
    PictureTerminal terminal_;
    void draw();

    std::vector<std::string> environment_;
    bool showing_ = false;
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> picture_;
};

}  // namespace kelvorin::platform
