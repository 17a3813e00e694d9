/*
 * Computes the points of a plot request; a data plot returns 1 at once, since its points come from
 * the data file.
 */
#include "commands/default_plot_service.h"

#include "commands/session.h"
#include "curve/point_generation.h"

namespace kelvorin {

int DefaultPlotService::run_plot(std::string_view) {
    if (session_.settings.plot_kind == kKindData) return 1;
    return compute_points(session_.settings, session_.points, session_.messages) ? 1 : 0;
}

}  // namespace kelvorin
