// Everything on a plot that is not a curve: the grid at every minor tick,
// the axis lines with major and minor ticks, the tick labels (one format per
// axis, centred on their ticks, left out where the other axis crosses) and
// the centred title, on the screen (bitmap fonts "helv") and, while a page is
// open, on the page (the printer's soft fonts). Lines go through the
// DrawDevice. With DB on only the Y label trace is written.
#pragma once

#include "core/messages.h"
#include "plot/draw_device.h"
#include "plot/plot_frame.h"
#include "plot/plot_trace.h"
#include "printer/soft_font.h"

namespace kelvorin::plot {

inline constexpr char kLabelFontOptions[] = "t'helv'h12w8b";
inline constexpr char kTitleFontOptions[] = "t'helv'22w12b";

struct AxesContext {
    DrawDevice& device;
    PlotFrame& frame;
    SoftFontSet& soft_fonts;
    FontFileOpener opener;
    Messages& messages;
    PlotTrace trace;

    const PlotSettings& settings() const { return device.settings(); }
    // Chooses the printer text size for the next labels or the title and
    // stores the digit height in labelheight. A damaged soft-font file
    // abandons this plot's printing (its message is already shown).
    void select_printer_text();
};

void draw_axes(AxesContext& context);
void draw_plain_axes(AxesContext& context);
void draw_grid(AxesContext& context);
void draw_x_axis(AxesContext& context);
void draw_y_axis(AxesContext& context);
void draw_title(AxesContext& context);

}  // namespace kelvorin::plot
