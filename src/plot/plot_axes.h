// Everything on a plot that is not a curve: the grid at every minor tick,
// the axis lines with major and minor ticks, the tick labels (one format per
// axis, centred on their ticks, left out where the other axis crosses) and
// the centred title. They are drawn on a PictureDevice (the plot's
// recording), the texts anchored at their ticks and at the top of the
// window so that each device places them with its own font. The screen's
// fonts measure the box each text gets on the classic screen; without them
// the labels and title, and the axes drawn with labels, are left out. With
// DB on only the Y label trace is written.
#pragma once

#include "plot/graphics_screen.h"
#include "plot/picture_device.h"
#include "plot/plot_frame.h"
#include "plot/plot_trace.h"

namespace kelvorin::plot {

struct AxesContext {
    PictureDevice& device;
    GraphicsScreen& screen_fonts;
    PlotFrame& frame;
    const PlotSettings& settings;
    PlotTrace trace;

    // Writes a text at its anchor with the box the screen gives it.
    void write_text(std::string_view text, TextRole role, const TextAnchor& anchor);
};

void draw_axes(AxesContext& context);
void draw_plain_axes(AxesContext& context);
void draw_grid(AxesContext& context);
void draw_x_axis(AxesContext& context);
void draw_y_axis(AxesContext& context);
void draw_title(AxesContext& context);

}  // namespace kelvorin::plot
