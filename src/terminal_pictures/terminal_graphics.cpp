#include "terminal_pictures/terminal_graphics.h"

#include <chafa.h>

namespace kelvorin::terminal_pictures {

PictureMode picture_mode_from_environment(const std::vector<std::string>& environment) {
    gchar** envp = nullptr;
    if (environment.empty()) {
        envp = g_get_environ();
    } else {
        envp = g_new0(gchar*, environment.size() + 1);
        for (std::size_t i = 0; i < environment.size(); ++i) envp[i] = g_strdup(environment[i].c_str());
    }
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
    g_strfreev(envp);
    PictureMode mode = PictureMode::TextCells;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) mode = PictureMode::Kitty;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) mode = PictureMode::Iterm2;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) mode = PictureMode::Sixels;
    chafa_term_info_unref(info);
    return mode;
}

std::vector<std::string> outer_environment(std::vector<std::string> environment, const TmuxState& tmux) {
    if (!tmux.inside) return environment;
    std::vector<std::string> outer;
    for (std::string& entry : environment) {
        if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("TERM=", 0) == 0 || entry.rfind("TERM_PROGRAM=", 0) == 0)
            continue;
        outer.push_back(std::move(entry));
    }
    if (!tmux.outer_term.empty()) outer.push_back("TERM=" + tmux.outer_term);
    return outer;
}

bool worth_querying(const TmuxState& tmux) { return !tmux.inside || tmux.passthrough; }

TerminalGraphics choose_graphics(PictureMode from_environment, const TmuxState& tmux, const TerminalAnswers& answers,
                                 int columns, int rows) {
    TerminalGraphics graphics;
    if (answers.cell_width > 0 && answers.cell_height > 0) {
        graphics.cell_width = answers.cell_width;
        graphics.cell_height = answers.cell_height;
    } else if (answers.area_width > 0 && answers.area_height > 0 && columns > 0 && rows > 0 && !tmux.inside) {
        // Inside tmux the area is the outer terminal's, not this pane's.
        graphics.cell_width = answers.area_width / columns;
        graphics.cell_height = answers.area_height / rows;
    }
    if (!worth_querying(tmux)) return graphics;
    if (answers.kitty_graphics || from_environment == PictureMode::Kitty) graphics.mode = PictureMode::Kitty;
    else if (from_environment == PictureMode::Iterm2) graphics.mode = PictureMode::Iterm2;
    else if (answers.sixel || from_environment == PictureMode::Sixels) graphics.mode = PictureMode::Sixels;
    graphics.through_tmux = tmux.inside && graphics.mode != PictureMode::TextCells;
    return graphics;
}

}  // namespace kelvorin::terminal_pictures
