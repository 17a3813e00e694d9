// Pictures inside tmux. tmux hands an escape sequence on to the terminal it
// runs in only when `allow-passthrough` is on, and only wrapped as
// `ESC P tmux ; <the sequence, every ESC doubled> ESC \`. Without
// passthrough a program in tmux can show text cells only.
#pragma once

#include <string>
#include <string_view>

namespace kelvorin::terminal_pictures {

// The sequence wrapped for tmux to pass it through.
std::string wrap_for_tmux(std::string_view sequence);
// Text with every image sequence in it (DCS, APC and OSC strings: sixel,
// kitty and iTerm2 pictures) wrapped one by one; cursor moves and the like
// stay as they are, for tmux itself to follow.
std::string wrap_images_for_tmux(std::string_view text);

struct TmuxState {
    bool inside = false;       // $TMUX is set
    bool passthrough = false;  // allow-passthrough is on (or "all")
    // The outer terminal as tmux saw it when the client attached: its TERM
    // and, from tmux 3.3, its own name and version ("kitty(0.26.5)").
    std::string outer_term;
    std::string outer_type;
};

// Reads the answer of `tmux show -gv allow-passthrough \; display -p ...`:
// the option's value on the first line, then the outer terminal's TERM and
// type separated by a tab.
TmuxState parse_tmux_answer(std::string_view answer);

// Asks the tmux server this process runs under; outside tmux (tmux_variable
// empty) nothing is asked.
TmuxState ask_tmux(const std::string& tmux_variable);

}  // namespace kelvorin::terminal_pictures
