// Which pictures the terminal can show, decided once a run from three
// sources: chafa's reading of the environment (TERM, TERM_PROGRAM, ...),
// tmux (inside tmux images reach the terminal only through passthrough),
// and the terminal's own answers to the queries (sixel, kitty graphics,
// the size of a cell in pixels). Without any image protocol a plot is
// drawn in text cells.
#pragma once

#include <string>
#include <vector>

#include "terminal_pictures/terminal_queries.h"
#include "terminal_pictures/tmux_passthrough.h"

namespace kelvorin::terminal_pictures {

enum class PictureMode { TextCells, Sixels, Kitty, Iterm2 };

struct TerminalGraphics {
    PictureMode mode = PictureMode::TextCells;
    // Image sequences are wrapped for tmux passthrough.
    bool through_tmux = false;
    // One cell in pixels as the terminal answered; 0 when it did not.
    int cell_width = 0, cell_height = 0;
};

// The image mode chafa finds from an environment ("NAME=value" entries;
// empty means the process environment).
PictureMode picture_mode_from_environment(const std::vector<std::string>& environment);

// The environment as the terminal outside tmux would have set it: TERM from
// tmux's record of the outer terminal, without tmux's own TMUX and
// TERM_PROGRAM. Unchanged outside tmux.
std::vector<std::string> outer_environment(std::vector<std::string> environment, const TmuxState& tmux);

// Whether the terminal should be queried at all: not inside tmux without
// passthrough, where nothing but text cells can be shown.
bool worth_querying(const TmuxState& tmux);

// columns and rows: the terminal's size in cells when it answered (to turn
// a text-area answer into a cell size).
TerminalGraphics choose_graphics(PictureMode from_environment, const TmuxState& tmux, const TerminalAnswers& answers,
                                 int columns, int rows);

}  // namespace kelvorin::terminal_pictures
