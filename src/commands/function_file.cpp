/*
 * Builds the text of a command file from the plot settings and writes it under the name SAVE was
 * given. function_file_text appends one line per setting: title, then either the data file or each
 * defined function with its colour, then domain, point count, range, parameters, display switches,
 * and finally PLOT. save_function_file checks the argument, builds the whole text first and only
 * then hands it to write_whole_file.
 */
#include "commands/function_file.h"


#include "commands/arguments.h"
#include "core/atomic_file.h"
#include "core/file_search.h"

namespace kelvorin {

std::string function_file_text(const PlotSettings& s) {
    // Widths (WF, WAXES, WGRID) and PRINT ON are written only when print_mode is nonzero, so a
    // file saved outside printing leaves widths at whatever the reader already has.
    const bool printing = s.print_mode != 0;
    std::string text;
    if (!s.title.empty()) {
        text += format_text("TITLE %s\n", s.title.c_str());
        text += format_text("CTITLE %d\n", s.title_color);
    }
    if (s.plot_kind == kKindData) {
        text += format_text("DATA %s\n", s.data_file_name.c_str());
        text += format_text("CF1 %d\n", s.function_color[0]);
        if (printing) text += format_text("WF1 %d\n", s.function_width[0]);
    } else {
        // Numbers in the file are one-based and follow the slot index, and undefined slots are
        // skipped without renumbering: slots 0 and 2 defined give CF1 and CF3.
        for (int c = 0; c < kFunctionSlots; ++c) {
            const auto i = static_cast<std::size_t>(c);
            const FunctionSlot& slot = s.functions[i];
            if (!slot.defined()) continue;
            text += slot.primary_text + "\n";
            // The two parametric kinds need the second text of each slot on its own line after the
            // first.
            if (s.plot_kind == kKindParametric || s.plot_kind == kKindPolarParametric) {
                text += slot.secondary_text + "\n";
            }
            text += format_text("CF%d %d\n", c + 1, s.function_color[i]);
            if (printing) text += format_text("WF%d %d\n", c + 1, s.function_width[i]);
        }
        text += format_text("DOMAIN %g,%g\n", s.domain_min, s.domain_max);
        text += format_text("NUMPOINTS %ld\n", static_cast<long>(s.numpoints));
    }
    if (s.yrange_on) text += format_text("YRANGE %g,%g\n", s.yrange_min, s.yrange_max);
    // Only defined parameters among P0 to P9 are written; the others are left out rather than
    // saved as zero.
    for (int p = 0; p < 10; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (s.param_defined[i]) text += format_text("P%d %g\n", p, s.param_value[i]);
    }
    // A label is saved as on only when the axes are on too; label on with axes off writes LABEL
    // OFF.
    if (s.label_on && s.axes_on) {
        text += format_text("LABEL ON\nCAXES %d\n", s.axes_color);
        if (printing) text += format_text("WAXES %d\n", s.axes_width);
    } else {
        text += "LABEL OFF\n";
    }
    if (s.axes_on) {
        text += format_text("AXES ON\nCAXES %d\n", s.axes_color);
        if (printing) text += format_text("WAXES %d\n", s.axes_width);
    } else {
        text += "AXES OFF\n";
    }
    if (s.grid_on) {
        text += format_text("GRID ON\nCGRID %d\n", s.grid_color);
        if (printing) text += format_text("WGRID %d\n", s.grid_width);
    } else {
        text += "GRID OFF\n";
    }
    text += s.commonscale_on ? "COMMONSCALE ON\n" : "COMMONSCALE OFF\n";
    text += s.origin_on ? "ORIGIN ON\n" : "ORIGIN OFF\n";
    // Only a legend turned off is written, so that files saved with the
    // legend on read as they always did.
    if (!s.legend_on) text += "LEGEND OFF\n";
    if (printing) text += "PRINT ON\n";
    text += "PLOT\n";
    return text;
}

void save_function_file(Session& session, char* argument) {
    // An argument of only blanks counts as no name and is refused before any file is touched.
    argument = skip_blanks(argument);
    if (*argument == '\0') {
        session.messages.show_message(msg::kSaveNeedsFileName);
        return;
    }
    const std::string name = add_default_extension(argument, ".FUN");
    // A name longer than kMaxPathLength after the extension step is refused with the open-failure
    // message, without writing.
    if (name.size() > kMaxPathLength) {
        session.messages.show_message(msg::kUnableToOpenFile(name.c_str()));
        return;
    }
    // The completion message appears only when write_whole_file returns true; it is given the
    // session's messages to report its own failure.
    if (write_whole_file(name, function_file_text(session.settings), session.messages))
        session.messages.show_message(msg::kSaveCompleted);
}

}  // namespace kelvorin
