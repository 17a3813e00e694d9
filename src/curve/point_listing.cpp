/*
 * Produces the TAB listing: compute_table_points fills the buffer (data plots already hold
 * theirs), then write_point_table or write_point_csv prints it. Both writers take the same column
 * choice and row count from the settings. Both rely on the buffer having been filled for the
 * current settings; they compute nothing themselves.
 */
#include "curve/point_listing.h"

#include <algorithm>
#include <vector>

#include "curve/point_generation.h"

namespace kelvorin {

bool compute_table_points(const PlotSettings& settings, PointBuffer& points, Messages& messages) {
    // For data the || short-circuits: compute_points is never reached, so nothing is computed and
    // no message appears.
    return settings.plot_kind == kKindData || compute_points(settings, points, messages);
}

namespace {

// The y columns of the table: column 0 alone for data, otherwise every
// defined function in order.
std::vector<int> table_columns(const PlotSettings& settings) {
    std::vector<int> columns;
    if (settings.plot_kind == kKindData) {
        columns.push_back(0);
    } else {
        for (int c = 0; c < kFunctionSlots; ++c) {
            if (settings.functions[static_cast<std::size_t>(c)].defined()) columns.push_back(c);
        }
    }
    return columns;
}

long table_rows(const PlotSettings& settings) {
    // Data plots list data_count rows and the others list numpoints; the min keeps rows inside the
    // 2000-row buffer, so a data_count of 2500 gives 2000 rows.
    const long rows = settings.plot_kind == kKindData ? settings.data_count : settings.numpoints;
    return std::min<long>(rows, kMaxPoints);
}

}  // namespace

bool write_point_table(const PlotSettings& settings, const PointBuffer& points, TextOutput& output) {
    const std::vector<int> columns = table_columns(settings);
    std::string text = "\nPoint        X     ";
    for (int c : columns) text += format_text("       Y%ld     ", static_cast<long>(c + 1));
    text += "\n-----   -----------";
    for (std::size_t i = 0; i < columns.size(); ++i) text += "   -----------";
    text += "\n";
    // The table is ordinary text output; the console decides how it is shown.
    output.write(text);

    const long rows = table_rows(settings);
    for (long r = 0; r < rows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        // Only column 0's x is printed, which is the shared x of Cartesian plots; the other kinds
        // store an x per function that the table does not show.
        std::string line = format_text("%4ld   %12.3f", r, points.x_values[row][0]);
        for (int c : columns) line += format_text("  %12.3f", points.y_values[row][static_cast<std::size_t>(c)]);
        line += "\n";
        output.write(line);
    }
    return output.flush();
}

void write_point_csv(const PlotSettings& settings, const PointBuffer& points, TextOutput& output) {
    const std::vector<int> columns = table_columns(settings);
    std::string text = "X";
    for (int c : columns) text += format_text(",Y%ld", static_cast<long>(c + 1));
    text += "\n";
    const long rows = table_rows(settings);
    for (long r = 0; r < rows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        // %.17g gives enough significant digits for any double to read back unchanged.
        text += format_text("%.17g", points.x_values[row][0]);
        for (int c : columns) text += format_text(",%.17g", points.y_values[row][static_cast<std::size_t>(c)]);
        text += "\n";
    }
    output.write(text);
}

}  // namespace kelvorin
