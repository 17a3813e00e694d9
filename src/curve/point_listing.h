// Point listing (TAB): computes the points as a plot would and writes them as
// a plain table to the text output: point number, x of column 0, and the y of
// every defined function (column 0 alone for data). Nothing is written when
// the computation fails.
#pragma once

#include <functional>

#include "commands/plot_settings.h"
#include "core/messages.h"
#include "core/outside_world.h"
#include "curve/point_buffer.h"

namespace kelvorin {

// Axis scaling run before the table is printed, given tick_mode = label_on;
// its diagnostic lines (DB ON) come before the table. May be empty.
using TableScaling = std::function<void(int tick_mode)>;

void list_points(const PlotSettings& settings, PointBuffer& points, Messages& messages, TextOutput& output,
                 const TableScaling& scale);

}  // namespace kelvorin
