// clip_to_box: the part of a line segment inside a box, by Liang and
// Barsky's method. The segment runs from (x, y) by (dx, dy); on success t0
// and t1 (0 <= t0 <= t1 <= 1) are where the part inside the box begins and
// ends along it, and the caller works out the new ends as x + t * dx. False
// when no part of it lies inside [lo_x, hi_x] x [lo_y, hi_y]. The graphics
// screen, the printed page and text cells clip their thin lines with it;
// the ends must be finite numbers.
#pragma once

#include <algorithm>

namespace kelvorin {

inline bool clip_to_box(double x, double y, double dx, double dy, double lo_x, double hi_x, double lo_y,
                        double hi_y, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x - lo_x, hi_x - x, y - lo_y, hi_y - y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace kelvorin
