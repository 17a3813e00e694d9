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
    // The largest sixel image the terminal shows, in pixels; 0 when it did
    // not say, or said something not believed (no limit then).
    int sixel_max_width = 0, sixel_max_height = 0;
    // The terminal's sixel colour registers; 0 when not known.
    int colour_registers = 0;
    // The terminal answered with a light background colour (one on which
    // black stands out more than white); false when dark or unanswered.
    bool light_background = false;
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

// What is believed of the terminal's figures: a cell between kMinCellSide
// and kMaxCellSide pixels a side, a picture of at most kMaxPictureSide.
// Anything else is a broken or hostile terminal, and the figures are
// replaced before anything is allocated by them.
inline constexpr int kMinCellSide = 4;
inline constexpr int kMaxCellSide = 512;
inline constexpr int kMaxPictureSide = 16384;
// The most cells a picture spans a side: more would make cells too small.
inline constexpr int kMaxPictureCells = kMaxPictureSide / kMinCellSide;
// A largest sixel image is believed from kMinSixelLimit pixels a side (a
// real terminal shows at least a few hundred); colour registers from 2 to
// kMaxColourRegisters.
inline constexpr int kMinSixelLimit = 64;
inline constexpr int kMaxColourRegisters = 65536;

struct CellPixels {
    int width = 0, height = 0;
};

// A cell of width x height pixels, if believable.
bool believable_cell(int width, int height);

// One cell in pixels for a terminal of columns x rows cells: from the tty's
// pixel size (tty_width x tty_height, 0 when unknown) when that gives a
// believable cell, else the answered cell when believable, else
// fallback (the 10 x 20 default). Never more than kMaxPictureSide
// divided among the cells, so a picture over the whole terminal stays
// within kMaxPictureSide a side.
CellPixels choose_cell_pixels(int columns, int rows, int tty_width, int tty_height, CellPixels answered,
                              CellPixels fallback);

// columns and rows: the terminal's size in cells when it answered (to turn
// a text-area answer into a cell size). Cell and area answers that give no
// believable cell are dropped, as are sixel limits and colour registers
// that are not believable.
TerminalGraphics choose_graphics(PictureMode from_environment, const TmuxState& tmux, const TerminalAnswers& answers,
                                 int columns, int rows);

}  // namespace kelvorin::terminal_pictures
