/*
 * Decides, once a run, which image protocol to use and which of the terminal's figures to believe.
 * picture_mode_from_environment asks chafa's terminal database what the environment's terminal can
 * print. outer_environment first rewrites the environment inside tmux so that this detection sees
 * the terminal outside it. choose_graphics then joins that mode with the terminal's query answers,
 * dropping figures outside the believable ranges. choose_cell_pixels is separate: it picks a cell
 * size for the current terminal size each time it is called, trying the tty's pixel size, then the
 * answered cell, then the fallback.
 */
#include "terminal_pictures/terminal_graphics.h"

#include "plot/palette.h"

#include <chafa.h>

#include <algorithm>

namespace kelvorin::terminal_pictures {

PictureMode picture_mode_from_environment(const std::vector<std::string>& environment) {
    gchar** envp = nullptr;
    if (environment.empty()) {
        envp = g_get_environ();
    } else {
        // A NULL-terminated array of copies, so that g_strfreev below frees this array or
        // g_get_environ's alike.
        envp = g_new0(gchar*, environment.size() + 1);
        for (std::size_t i = 0; i < environment.size(); ++i) envp[i] = g_strdup(environment[i].c_str());
    }
    // The detected info is a new reference, released once the mode has been read from it.
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
    g_strfreev(envp);
    PictureMode mode = PictureMode::TextCells;
    // Preference when several protocols are listed: kitty, then iTerm2, then sixels; with none of
    // them, text cells.
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) mode = PictureMode::Kitty;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) mode = PictureMode::Iterm2;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) mode = PictureMode::Sixels;
    chafa_term_info_unref(info);
    return mode;
}

std::vector<std::string> outer_environment(std::vector<std::string> environment, const TmuxState& tmux) {
    if (!tmux.inside) return environment;
    std::vector<std::string> outer;
    // rfind from position 0 tests for a prefix; entries are moved out of the by-value copy, so the
    // caller's vector is untouched.
    for (std::string& entry : environment) {
        if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("TERM=", 0) == 0 || entry.rfind("TERM_PROGRAM=", 0) == 0)
            continue;
        outer.push_back(std::move(entry));
    }
    // With no recorded outer terminal, the result has no TERM entry at all.
    if (!tmux.outer_term.empty()) outer.push_back("TERM=" + tmux.outer_term);
    return outer;
}

bool worth_querying(const TmuxState& tmux) { return !tmux.inside || tmux.passthrough; }

bool believable_cell(int width, int height) {
    // Both sides must lie within kMinCellSide to kMaxCellSide inclusive.
    const auto side = [](int n) { return n >= kMinCellSide && n <= kMaxCellSide; };
    return side(width) && side(height);
}

namespace {

// The cell of an area of width x height pixels over columns x rows cells,
// or 0 x 0 when the area is too large or gives no believable cell.
CellPixels cell_of_area(int width, int height, int columns, int rows) {
    // An empty result has width 0, which callers take as no cell.
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0) return {};
    if (width > kMaxPictureSide || height > kMaxPictureSide) return {};
    // Integer division: 1600 x 900 pixels over 160 x 45 cells give a 10 x 20 cell.
    const CellPixels cell{width / columns, height / rows};
    return believable_cell(cell.width, cell.height) ? cell : CellPixels{};
}

}  // namespace

CellPixels choose_cell_pixels(int columns, int rows, int tty_width, int tty_height, CellPixels answered,
                              CellPixels fallback) {
    CellPixels cell = cell_of_area(tty_width, tty_height, columns, rows);
    if (cell.width == 0) cell = believable_cell(answered.width, answered.height) ? answered : fallback;
    // Many cells of a believable size can still make a picture too large.
    if (columns > 0) cell.width = std::max(1, std::min(cell.width, kMaxPictureSide / columns));
    // Example: 2000 columns of 10-pixel cells would make 20000 pixels, so the width becomes 16384
    // / 2000 = 8; max keeps at least 1 past 16384 columns. Non-positive counts leave the side as
    // chosen.
    if (rows > 0) cell.height = std::max(1, std::min(cell.height, kMaxPictureSide / rows));
    return cell;
}

TerminalGraphics choose_graphics(PictureMode from_environment, const TmuxState& tmux, const TerminalAnswers& answers,
                                 int columns, int rows) {
    TerminalGraphics graphics;
    CellPixels cell;
    // A direct cell answer wins over one derived from the text area's pixel size.
    if (believable_cell(answers.cell_width, answers.cell_height)) {
        cell = {answers.cell_width, answers.cell_height};
    } else if (!tmux.inside) {
        // Inside tmux the area is the outer terminal's, not this pane's.
        cell = cell_of_area(answers.area_width, answers.area_height, columns, rows);
    }
    graphics.cell_width = cell.width;
    graphics.cell_height = cell.height;
    if (answers.background_known) {
        const plot::Rgb background{static_cast<std::uint8_t>(answers.background_red),
                                   static_cast<std::uint8_t>(answers.background_green),
                                   static_cast<std::uint8_t>(answers.background_blue)};
        // Light when black contrasts more with the answered colour than white does.
        graphics.light_background =
            plot::contrast_ratio(background, {0, 0, 0}) > plot::contrast_ratio(background, {255, 255, 255});
    }
    // A side over kMaxPictureSide limits nothing drawn here.
    if (answers.sixel_max_width >= kMinSixelLimit && answers.sixel_max_height >= kMinSixelLimit) {
        // Both sides must reach kMinSixelLimit or neither is kept; each is capped at
        // kMaxPictureSide.
        graphics.sixel_max_width = std::min(answers.sixel_max_width, kMaxPictureSide);
        graphics.sixel_max_height = std::min(answers.sixel_max_height, kMaxPictureSide);
    }
    // Out of range leaves 0, which the sixel encoder takes as unknown and answers with its whole
    // palette.
    if (answers.colour_registers >= 2 && answers.colour_registers <= kMaxColourRegisters)
        graphics.colour_registers = answers.colour_registers;
    // Inside tmux without passthrough the mode stays TextCells, though the cell and colour figures
    // set above are kept.
    if (!worth_querying(tmux)) return graphics;
    // Kitty and sixels are taken from either an answer or the environment; iTerm2 only from the
    // environment.
    if (answers.kitty_graphics || from_environment == PictureMode::Kitty) graphics.mode = PictureMode::Kitty;
    else if (from_environment == PictureMode::Iterm2) graphics.mode = PictureMode::Iterm2;
    else if (answers.sixel || from_environment == PictureMode::Sixels) graphics.mode = PictureMode::Sixels;
    graphics.through_tmux = tmux.inside && graphics.mode != PictureMode::TextCells;
    return graphics;
}

}  // namespace kelvorin::terminal_pictures
