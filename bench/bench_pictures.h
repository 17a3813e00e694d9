// The recorded picture the picture benchmarks draw.
#pragma once

#include <cmath>
#include <string>

#include "plot/plot_picture.h"

namespace kelvorin::bench {

// The drawing calls of a plot like the batch benchmark's: a grid at every
// tick, two axes with ticks and labels, a title and four curves.
inline plot::PlotPicture four_function_plot() {
    using plot::PicturePart, plot::TextAnchor, plot::TextBox, plot::TextRole;
    plot::PlotPicture p;
    p.set_part(PicturePart::grid);
    p.set_color(8);
    for (int i = 0; i <= 20; ++i) {
        p.move_to(30, 20 + 3 * i);
        p.line_to(120, 20 + 3 * i);
        p.move_to(30 + 4.5 * i, 20);
        p.line_to(30 + 4.5 * i, 80);
    }
    p.set_part(PicturePart::axes);
    p.set_color(3);
    p.move_to(30, 50);
    p.line_to(120, 50);
    p.move_to(30, 20);
    p.line_to(30, 80);
    for (int i = 0; i <= 10; ++i) {
        p.text(std::to_string(i), TextRole::label, TextAnchor{}, TextBox{29 + 9.0 * i, 48, 1.75, 3, 2.5, 3});
        p.text(std::to_string(i - 5), TextRole::label, TextAnchor{}, TextBox{24, 21.5 + 6.0 * i, 3.5, 3, 2.5, 3});
    }
    p.set_color(7);
    p.text("Four functions of 2000 points", TextRole::title, TextAnchor{}, TextBox{40, 98, 60, 5, 4, 5});
    p.set_part(PicturePart::curves);
    for (int k = 0; k < 4; ++k) {
        p.set_color(k + 1);
        for (int i = 0; i < 2000; ++i) {
            const double x = 30 + 90.0 * i / 1999;
            const double y = 50 + 25 * std::sin(i * 0.006 * (k + 1)) * std::cos(i * 0.0011);
            if (i == 0) p.move_to(x, y);
            else p.line_to(x, y);
        }
    }
    return p;
}

}  // namespace kelvorin::bench
