// The fixed console layout: frame, key line, editor window rows 3-19 and the
// message lines 21-23, and the start-up console colours.
//
// draw_console draws the frame and header in the settings' colours and clears
// the message area; it never touches the editor window. init_console_colors
// gives all six colours 7 on a monochrome terminal, else the colour defaults.
#pragma once

#include "curve/plot_settings.h"
#include "console/screen.h"

namespace kelvorin::console {

inline constexpr int kEditorTop = 3;
inline constexpr int kEditorBottom = 19;
inline constexpr int kEditorLeft = 1;
inline constexpr int kEditorRight = 78;
inline constexpr int kMessageTop = 21;
inline constexpr int kMessageBottom = 23;
inline constexpr int kMessageLeft = 1;
inline constexpr int kMessageRight = 78;

inline constexpr char kFrameTitle[] = " Kelvorin ";
inline constexpr char kKeyLine[] =
    "ESC=Exit   F1=Plot   F2=Print plot   F3=Help   F4=Reset   F5=Run example";

// CP437 frame characters.
inline constexpr std::uint8_t kCornerTopLeft = 0xDA;
inline constexpr std::uint8_t kCornerTopRight = 0xBF;
inline constexpr std::uint8_t kCornerBottomLeft = 0xC0;
inline constexpr std::uint8_t kCornerBottomRight = 0xD9;
inline constexpr std::uint8_t kHorizontal = 0xC4;
inline constexpr std::uint8_t kVertical = 0xB3;
inline constexpr std::uint8_t kSeparatorLeft = 0xC3;
inline constexpr std::uint8_t kSeparatorRight = 0xB4;

void init_console_colors(PlotSettings& settings, bool monochrome);

// Frame and header; the message area is cleared to color_message.
void draw_console(Screen& screen, const PlotSettings& settings);

}  // namespace kelvorin::console
