/*
 * Draws a plot's axes, grid, tick labels and title onto a PictureDevice in plot units. draw_axes
 * places the axes in the frame, draws the grid if asked, then draws either labelled axes with
 * major and minor ticks or two plain lines. write_text asks the screen fonts for each text's
 * classic box and sends the text only when one is given. With debug on, draw_x_axis draws nothing
 * and draw_y_axis writes its format and tick values to the trace instead.
 */
#include "plot/plot_axes.h"

#include <cmath>
#include <optional>
#include <vector>

#include "plot/label_format.h"

namespace kelvorin::plot {

namespace {

// Tick lengths and the label gap are in plot units.
constexpr double kMajorTick = 2.0;
constexpr double kMinorTick = 1.0;
constexpr double kLabelGap = 2.4;
// How near a tick may lie to the other axis, in plot units, and still count as lying on it.
constexpr double kOriginTolerance = 0.01;

// Gives count + 1 values starting at org. For org 0, step 0.5 and count 4 the values are 0, 0.5,
// 1, 1.5 and 2.
std::vector<double> tick_values(double org, double step, int count) {
    std::vector<double> values;
    for (int i = 0; i <= count; ++i) values.push_back(i * step + org);
    return values;
}

}  // namespace

void AxesContext::write_text(std::string_view text, TextRole role, const TextAnchor& anchor) {
    // If the screen has no font for the role, there is no box and the text is dropped on every
    // device alike.
    if (const std::optional<TextBox> box = screen_fonts.text_box(text, role, anchor))
        device.text(text, role, anchor, *box);
}

void draw_axes(AxesContext& c) {
    const PlotSettings& s = c.settings;
    place_axes(c.frame, s);
    if (s.grid_on) draw_grid(c);
    // Labelled axes are drawn when labels or the grid are on; otherwise only two bare lines are
    // drawn.
    if (s.label_on || s.grid_on) {
        draw_x_axis(c);
        draw_y_axis(c);
    } else {
        draw_plain_axes(c);
    }
}

void draw_plain_axes(AxesContext& c) {
    const PlotSettings& s = c.settings;
    const PlotFrame& f = c.frame;
    c.device.set_part(PicturePart::axes);
    c.device.set_color(s.axes_color);
    c.device.set_line_weight(s.axes_width);
    c.device.move_to(f.xwinmin, f.xaxispos);
    c.device.line_to(f.xwinmax, f.xaxispos);
    c.device.move_to(f.yaxispos, f.ywinmin);
    c.device.line_to(f.yaxispos, f.ywinmax);
}

void draw_grid(AxesContext& c) {
    const PlotSettings& s = c.settings;
    const PlotFrame& f = c.frame;
    c.device.set_part(PicturePart::grid);
    c.device.set_color(s.grid_color);
    c.device.set_line_weight(s.grid_width);
    // The grid covers whole tick steps of kWinTic from the window's low corner, not up to its far
    // edge.
    const double xend = f.xwinmin + f.numxtic * kWinTic;
    const double yend = f.ywinmin + f.numytic * kWinTic;
    // Draws numytic * numysub + 1 horizontal lines, one at each major and minor step. For example,
    // 4 ticks of 5 parts each give 21 lines.
    for (int i = 0; i <= f.numytic * f.numysub; ++i) {
        const double y = f.ywinmin + i * (f.yticstep / f.numysub) * f.yscale;
        c.device.move_to(f.xwinmin, y);
        c.device.line_to(xend, y);
    }
    for (int i = 0; i <= f.numxtic * f.numxsub; ++i) {
        const double x = f.xwinmin + (static_cast<double>(i) / f.numxsub) * f.xticstep * f.xscale;
        c.device.move_to(x, f.ywinmin);
        c.device.line_to(x, yend);
    }
}

void draw_x_axis(AxesContext& c) {
    const PlotSettings& s = c.settings;
    PlotFrame& f = c.frame;
    const std::vector<double> values = tick_values(f.xorg, f.xticstep, f.numxtic);
    // The tick values are still computed, but with debug on the x axis draws nothing.
    if (s.debug_on) return;
    // Without the label font, no part of this axis is drawn, not even the line or the ticks.
    if (!c.screen_fonts.select_role_font(TextRole::label)) return;
    c.device.set_part(PicturePart::axes);
    c.device.set_color(s.axes_color);
    c.device.set_line_weight(s.axes_width);
    const LabelFormat format = choose_label_format(f.numxtic + 1, values.data());

    const double axislen = f.numxtic * kWinTic;
    const double ay = f.xaxispos;
    // With xaxismode 2, ticks point up and labels stand above the axis; in every other mode, ticks
    // point down and labels hang below it.
    const bool along_top = f.xaxismode == 2;
    const double direction = along_top ? 1.0 : -1.0;
    // Labels hang below the axis, or stand on it along the top.
    const AlignDown down = along_top ? AlignDown::bottom : AlignDown::top;
    // Minor ticks split each kWinTic step into numxsub equal parts.
    const double minor = kWinTic / f.numxsub;

    c.device.move_to(f.xwinmin, ay);
    c.device.line_to(f.xwinmin + axislen, ay);
    double previous = 0;
    for (int i = 0; i <= f.numxtic; ++i) {
        // Minor ticks fill the interval that ends at this major tick, so none are drawn before the
        // first one.
        if (i > 0 && f.numxsub > 1) {
            for (int j = 1; j < f.numxsub; ++j) {
                const double x = previous + j * minor;
                c.device.move_to(x, ay);
                c.device.line_to(x, ay + direction * kMinorTick);
            }
        }
        const double x = f.to_plot_x(values[static_cast<size_t>(i)]);
        c.device.move_to(x, ay);
        c.device.line_to(x, ay + direction * kMajorTick);
        previous = x;
        // With xaxismode 1, the label at the tick where the y axis crosses is skipped, but the
        // tick itself is still drawn.
        if (f.xaxismode == 1 && std::fabs(x - f.yaxispos) <= kOriginTolerance) continue;
        const std::string text = format_label(format.format, values[static_cast<size_t>(i)]);
        c.write_text(text, TextRole::label, TextAnchor{x, ay, AlignAcross::centre, down, kLabelGap});
    }
}

void draw_y_axis(AxesContext& c) {
    const PlotSettings& s = c.settings;
    PlotFrame& f = c.frame;
    const std::vector<double> values = tick_values(f.yorg, f.yticstep, f.numytic);
    // The format is chosen before the debug check here because the trace prints it.
    const LabelFormat format = choose_label_format(f.numytic + 1, values.data());
    if (s.debug_on) {
        c.trace.printf("Y label format = %s, max width =%lf\n", format.format.c_str(), format.width);
        std::string line;
        for (double v : values) line += "  " + format_label(format.format, v);
        c.trace.printf("%s\n", line.c_str());
        c.trace.printf("ay: wintic=%lf, numytic=%d, yscale=%lf, yticstep=%lf\n", kWinTic, f.numytic, f.yscale,
                       f.yticstep);
    }
    const double axislen = f.numytic * kWinTic;
    const double ax = f.yaxispos;
    const bool at_right = f.yaxismode == 2;
    const double direction = at_right ? 1.0 : -1.0;
    const double minor = kWinTic / f.numysub;
    if (s.debug_on) {
        c.trace.printf("ya: yscale=%lf, yticstep=%lf, numytic=%d, axislen=%lf\n", f.yscale, f.yticstep, f.numytic,
                       axislen);
        return;
    }
    // Without the label font, no part of this axis is drawn.
    if (!c.screen_fonts.select_role_font(TextRole::label)) return;
    c.device.set_part(PicturePart::axes);
    c.device.set_color(s.axes_color);
    c.device.set_line_weight(s.axes_width);
    // Labels end left of the axis, or start right of it, level with their ticks.
    const AlignAcross across = at_right ? AlignAcross::left : AlignAcross::right;

    c.device.move_to(ax, f.ywinmin);
    c.device.line_to(ax, f.ywinmin + axislen);
    double previous = 0;
    for (int i = 0; i <= f.numytic; ++i) {
        if (i > 0 && f.numysub > 1) {
            for (int j = 1; j < f.numysub; ++j) {
                const double y = previous + j * minor;
                c.device.move_to(ax, y);
                c.device.line_to(ax + direction * kMinorTick, y);
            }
        }
        const double y = f.to_plot_y(values[static_cast<size_t>(i)]);
        c.device.move_to(ax, y);
        c.device.line_to(ax + direction * kMajorTick, y);
        previous = y;
        // With yaxismode 1, the label at the tick on the x axis is skipped, matching the x axis.
        if (f.yaxismode == 1 && std::fabs(y - f.xaxispos) <= kOriginTolerance) continue;
        const std::string text = format_label(format.format, values[static_cast<size_t>(i)]);
        c.write_text(text, TextRole::label, TextAnchor{ax, y, across, AlignDown::middle, kLabelGap});
    }
}

void draw_title(AxesContext& c) {
    const PlotSettings& s = c.settings;
    // An empty title draws nothing and leaves the colour unchanged.
    if (s.title.empty()) return;
    if (!c.screen_fonts.select_role_font(TextRole::title)) return;
    c.device.set_color(s.title_color);
    // Centred at the top of the window; one wider than the page stays
    // centred and the page edges cut it.
    c.write_text(s.title, TextRole::title,
                 TextAnchor{kWindowWidth * 0.5, kWindowHeight, AlignAcross::centre, AlignDown::top, 0});
}

}  // namespace kelvorin::plot
