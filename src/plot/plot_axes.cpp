#include "plot/plot_axes.h"

#include <cmath>
#include <vector>

#include "plot/label_format.h"

namespace kelvorin::plot {

namespace {

constexpr double kMajorTick = 2.0;
constexpr double kMinorTick = 1.0;
constexpr double kLabelGap = 2.4;
constexpr double kOriginTolerance = 0.01;
constexpr double kTitleWidthFactor = 1.5;

std::vector<double> tick_values(double org, double step, int count) {
    std::vector<double> values;
    for (int i = 0; i <= count; ++i) values.push_back(i * step + org);
    return values;
}

}  // namespace

void AxesContext::select_printer_text() {
    frame.labelheight = soft_fonts.select_text_size(kCharHeight, device.canvas(), opener, messages);
    if (soft_fonts.fonts().empty() && soft_fonts.failure()) device.set_page_open(false);
}

void draw_axes(AxesContext& c) {
    const PlotSettings& s = c.settings();
    place_axes(c.frame, s);
    if (s.grid_on) draw_grid(c);
    if (s.label_on || s.grid_on) {
        draw_x_axis(c);
        draw_y_axis(c);
    } else {
        draw_plain_axes(c);
    }
}

void draw_plain_axes(AxesContext& c) {
    const PlotSettings& s = c.settings();
    const PlotFrame& f = c.frame;
    c.device.set_part(PicturePart::axes);
    c.device.set_color(s.axes_color);
    c.device.set_line_width(s.axes_width);
    c.device.move_to(f.xwinmin, f.xaxispos);
    c.device.line_to(f.xwinmax, f.xaxispos);
    c.device.move_to(f.yaxispos, f.ywinmin);
    c.device.line_to(f.yaxispos, f.ywinmax);
}

void draw_grid(AxesContext& c) {
    const PlotSettings& s = c.settings();
    const PlotFrame& f = c.frame;
    c.device.set_part(PicturePart::grid);
    c.device.set_color(s.grid_color);
    c.device.set_line_width(s.grid_width);
    const double xend = f.xwinmin + f.numxtic * kWinTic;
    const double yend = f.ywinmin + f.numytic * kWinTic;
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
    const PlotSettings& s = c.settings();
    PlotFrame& f = c.frame;
    const std::vector<double> values = tick_values(f.xorg, f.xticstep, f.numxtic);
    if (s.debug_on) return;
    if (c.device.screen().select_font(kLabelFontOptions) < 0) return;
    c.device.set_part(PicturePart::axes);
    c.device.set_color(s.axes_color);
    c.device.set_line_width(s.axes_width);
    if (c.device.printing()) c.select_printer_text();
    const LabelFormat format = choose_label_format(f.numxtic + 1, values.data());

    const double axislen = f.numxtic * kWinTic;
    const double ay = f.xaxispos;
    const bool along_top = f.xaxismode == 2;
    const double direction = along_top ? 1.0 : -1.0;
    const double screen_y = along_top ? ay + kCharHeight + kLabelGap : ay - kLabelGap;
    const double printer_y = along_top ? ay + kLabelGap : ay - f.labelheight - kLabelGap;
    const double minor = kWinTic / f.numxsub;

    c.device.move_to(f.xwinmin, ay);
    c.device.line_to(f.xwinmin + axislen, ay);
    double previous = 0;
    for (int i = 0; i <= f.numxtic; ++i) {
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
        if (f.xaxismode == 1 && std::fabs(x - f.yaxispos) <= kOriginTolerance) continue;
        const std::string text = format_label(format.format, values[static_cast<size_t>(i)]);
        c.device.move_to(x - 0.5 * static_cast<double>(text.size()) * kCharWidth, screen_y);
        c.device.screen_text(text);
        if (c.device.printing()) {
            c.device.move_to(x - 0.5 * c.soft_fonts.text_width(text, c.device.canvas(), false), printer_y);
            c.soft_fonts.draw_text(text, c.device.canvas(), false);
        }
    }
}

void draw_y_axis(AxesContext& c) {
    const PlotSettings& s = c.settings();
    PlotFrame& f = c.frame;
    const std::vector<double> values = tick_values(f.yorg, f.yticstep, f.numytic);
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
    const double label_x = at_right ? ax + kLabelGap : ax - kLabelGap;
    const double minor = kWinTic / f.numysub;
    if (s.debug_on) {
        c.trace.printf("ya: yscale=%lf, yticstep=%lf, numytic=%d, axislen=%lf\n", f.yscale, f.yticstep, f.numytic,
                       axislen);
        return;
    }
    if (c.device.screen().select_font(kLabelFontOptions) < 0) return;
    c.device.set_part(PicturePart::axes);
    c.device.set_color(s.axes_color);
    c.device.set_line_width(s.axes_width);
    if (c.device.printing()) c.select_printer_text();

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
        if (f.yaxismode == 1 && std::fabs(y - f.xaxispos) <= kOriginTolerance) continue;
        const std::string text = format_label(format.format, values[static_cast<size_t>(i)]);
        const double screen_x = at_right ? label_x : label_x - static_cast<double>(text.size()) * kCharWidth;
        c.device.move_to(screen_x, y + 0.5 * kCharHeight);
        c.device.screen_text(text);
        if (c.device.printing()) {
            const double width = c.soft_fonts.text_width(text, c.device.canvas(), false);
            c.device.move_to(at_right ? label_x : label_x - width, y - 0.5 * f.labelheight);
            c.soft_fonts.draw_text(text, c.device.canvas(), false);
        }
    }
}

void draw_title(AxesContext& c) {
    const PlotSettings& s = c.settings();
    if (s.title.empty()) return;
    const double x = (kWindowWidth - kTitleWidthFactor * static_cast<double>(s.title.size()) * kCharWidth) * 0.5;
    if (c.device.screen().select_font(kTitleFontOptions) < 0) return;
    c.device.set_color(s.title_color);
    c.device.move_to(x, kWindowHeight - 0.5 * kCharHeight);
    c.device.screen_text(s.title, TextRole::title);
    if (c.device.printing()) {
        c.select_printer_text();
        if (!c.device.printing()) return;
        // Decision: a title wider than the page stays centred and the page edges cut it.
        const double w = c.soft_fonts.text_width(s.title, c.device.canvas(), false);
        c.device.move_to((kWindowWidth - w) * 0.5, kWindowHeight - c.frame.labelheight);
        c.soft_fonts.draw_text(s.title, c.device.canvas(), false);
    }
}

}  // namespace kelvorin::plot
