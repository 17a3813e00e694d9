// Point listing (TAB): computes the points as a plot would and writes them as
// a plain table to the text output: point number, x of column 0, and the y of
// every defined function (column 0 alone for data). The caller runs the
// plot's scaling between the two steps (its trace comes before the table)
// and writes nothing when the computation fails.
#pragma once

#include "curve/plot_settings.h"
#include "core/messages.h"
#include "core/outside_world.h"
#include "curve/point_buffer.h"

namespace kelvorin {

// The points of the table: those already read from a data file, otherwise
// computed as for a plot. False (with the message shown) when they cannot be.
bool compute_table_points(const PlotSettings& settings, PointBuffer& points, Messages& messages);

// False when the output could not take the whole table (a full disk).
bool write_point_table(const PlotSettings& settings, const PointBuffer& points, TextOutput& output);

// The same points as comma-separated values for other programs: a header row
// "X,Y1,..." naming the same columns as the table (the point number is the
// row's place), then one row per point with every value in full precision
// (%.17g), so that the file reads back exactly.
void write_point_csv(const PlotSettings& settings, const PointBuffer& points, TextOutput& output);

}  // namespace kelvorin
