// walk_line: the one-dot line between two whole-number points, both ends
// included, as the midpoint (Bresenham) walk gives it: one dot for every
// step along the longer axis, each on the row (or column) nearest the true
// line. The graphics screen, the printed page and text cells all draw their
// thin lines with it.
//
// Where the true line passes exactly half way between two dots the tie is
// broken one of two ways, and each device keeps the one its pictures have
// always had: toward the line's end point (the screen and text cells) or
// toward the larger coordinate whichever way the line is drawn (the page).
// The dots are visited from the first point to the second.
#pragma once

#include <cstdlib>

namespace kelvorin {

enum class LineTies { toward_end, toward_larger };

template <typename Visit>
void walk_line(int x0, int y0, int x1, int y1, LineTies ties, Visit&& visit) {
    const int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool x_major = adx >= ady;
    // Steps along the longer axis, and how far the shorter one goes in them.
    const int steps = x_major ? adx : ady;
    const int rise = x_major ? ady : adx;
    const int minor_sign = x_major ? sy : sx;
    const bool tie_steps = ties == LineTies::toward_end || minor_sign > 0;
    // Twice the distance, in units of 1 / steps, by which the true line at
    // the next step lies past the midpoint between the two dots it falls
    // between: positive means the nearer dot is one step along the shorter axis.
    int decision = 2 * rise - steps;
    int x = x0, y = y0;
    for (int i = 0;; ++i) {
        visit(x, y);
        if (i == steps) break;
        if (decision > 0 || (decision == 0 && tie_steps)) {
            if (x_major) y += sy;
            else x += sx;
            decision -= 2 * steps;
        }
        decision += 2 * rise;
        if (x_major) x += sx;
        else y += sy;
    }
}

}  // namespace kelvorin
