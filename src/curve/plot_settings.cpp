/*
 * Changes the plot kind and restores the RESET defaults by writing the record's fields directly.
 * set_plot_kind drops compiled code from the slots that no longer fit the new kind.
 * reset_plot_fields wipes every slot's code and text before resetting the remaining values.
 */
#include "curve/plot_settings.h"

namespace kelvorin {

void set_plot_kind(PlotSettings& settings, int kind, int keep_slot) {
    // An unchanged kind keeps every slot's code, so selecting the current kind again loses
    // nothing, whatever keep_slot says.
    if (kind == settings.plot_kind) return;
    for (int slot = 0; slot < kFunctionSlots; ++slot) {
        if (slot == keep_slot) continue;
        settings.functions[static_cast<std::size_t>(slot)].secondary_code.reset();
        settings.functions[static_cast<std::size_t>(slot)].primary_code.reset();
    }
    settings.plot_kind = static_cast<std::int16_t>(kind);
}

void reset_plot_fields(PlotSettings& settings) {
    for (FunctionSlot& slot : settings.functions) {
        slot.primary_code.reset();
        slot.secondary_code.reset();
        slot.primary_text.clear();
        slot.secondary_text.clear();
    }
    settings.plot_kind = kKindNone;
    settings.param_value.fill(0.0);
    settings.param_defined.fill(0);
    settings.domain_min = 0.0;
    settings.domain_max = kTwoPi;
    // yrange_min and yrange_max keep their old values; only the switch goes off.
    settings.yrange_on = false;
    settings.grid_on = 0;
    settings.origin_on = 0;
    settings.commonscale_on = 0;
    settings.axes_on = 1;
    settings.label_on = 1;
    settings.legend_on = 1;
    settings.title_color = 7;
    settings.grid_color = 8;
    settings.function_color = {2, 1, 4, 3};
    settings.axes_color = 3;
    settings.grid_width = 1;
    settings.axes_width = 3;
    settings.function_width = {3, 3, 3, 3};
    settings.numpoints = 100;
    settings.data_count = 0;
    settings.title.clear();
    settings.data_file_name.clear();
}

}  // namespace kelvorin
