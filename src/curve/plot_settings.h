// PlotSettings: the one record of everything the commands set, and the four
// FunctionSlots. Only slots of the current plot_kind hold code (set_plot_kind
// keeps that true). reset_settings restores the start-up values of the fields
// RESET covers; it leaves print mode, LIST, DB, the printer fields and the
// console colours alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "curve/point_buffer.h"
#include "expr/expression.h"

namespace kelvorin {

struct FunctionSlot {
    expr::CompiledExpression primary_code;    // Y (kinds 1, 2) or R (kinds 3, 4)
    expr::CompiledExpression secondary_code;  // X (kind 2) or A (kind 4)
    std::string primary_text;                 // the defining line as typed, <= 199 chars
    std::string secondary_text;
    bool defined() const { return static_cast<bool>(primary_code); }
};

enum PlotKind : std::int16_t {
    kKindNone = 0, kKindCartesian = 1, kKindParametric = 2, kKindPolar = 3,
    kKindPolarParametric = 4, kKindData = 5,
};

inline constexpr double kTwoPi = 6.283185307179586;

// Everything a plot's picture depends on but the function slots: plain
// values that copy and compare as a whole, so that whoever needs to know
// whether a plot would come out differently compares them instead of
// listing fields. What only the commands, the printer or the console read
// lives in PlotSettings itself.
struct PlotValues {
    std::int16_t plot_kind = kKindNone;

    std::array<double, 10> param_value{};
    std::array<std::int16_t, 10> param_defined{};

    double domain_min = 0.0;
    double domain_max = kTwoPi;
    std::int32_t numpoints = 100;

    // YRANGE: the y extremes of the scaling instead of the data's (off:
    // fitted to the data); yrange_min is always below yrange_max.
    bool yrange_on = false;
    double yrange_min = 0.0;
    double yrange_max = 0.0;

    std::int16_t axes_on = 1;
    std::int16_t label_on = 1;
    std::int16_t grid_on = 0;
    std::int16_t origin_on = 0;
    std::int16_t commonscale_on = 0;
    // LEGEND: the pictures laid out for their target name their curves.
    std::int16_t legend_on = 1;
    std::int16_t debug_on = 0;

    std::int16_t axes_color = 3;
    std::int16_t grid_color = 8;
    std::int16_t title_color = 7;
    std::array<std::int16_t, kFunctionSlots> function_color{2, 1, 4, 3};
    std::int16_t axes_width = 3;
    std::int16_t grid_width = 1;
    std::array<std::int16_t, kFunctionSlots> function_width{3, 3, 3, 3};

    std::string title;           // <= 79 characters
    std::string data_file_name;  // <= 111 characters, as typed
    std::int32_t data_count = 0;

    friend bool operator==(const PlotValues&, const PlotValues&) = default;
};

struct PlotSettings : PlotValues {
    std::array<FunctionSlot, kFunctionSlots> functions;

    std::int16_t list_on = 0;
    std::int16_t print_mode = 0;
    std::string printer_device = "PRN";  // <= 99 characters
    std::int16_t printer_resolution = 1;  // 1 = 150 dpi, 2 = 300 dpi
    double print_width = 8.0;             // inches

    // Console colours (text attributes); set at start-up from the display type.
    std::int16_t color_border = 7;
    std::int16_t color_head = 3;
    std::int16_t color_edit = 7;
    std::int16_t color_message = 2;
    std::int16_t color_help = 7;
    std::int16_t color_help_head = 5;
};

// Length limits of the text fields.
// The texts are std::string held in the record; the commands refuse longer texts instead of cutting them.
inline constexpr std::size_t kMaxDefinitionText = 199;
inline constexpr std::size_t kMaxTitle = 79;
inline constexpr std::size_t kMaxDataFileName = 111;
inline constexpr std::size_t kMaxPrinterDevice = 99;

// No slot is kept by set_plot_kind.
inline constexpr int kNoSlotKept = -1;

// Switches plot_kind; when it changes, every slot except keep_slot (0..3 or
// kNoSlotKept) loses its code (the texts stay, unused while the code is empty).
void set_plot_kind(PlotSettings& settings, int kind, int keep_slot);

// Steps 1 to 8 of RESET: slots, kind, parameters, domain, switches, colours,
// widths, point count, data count, title and data file name. The message and
// the compiler's independent variable are the session's part.
void reset_plot_fields(PlotSettings& settings);

}  // namespace kelvorin
