#include "commands/dispatcher.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/arguments.h"
#include "commands/command_files.h"
#include "commands/data_file.h"
#include "commands/function_file.h"
#include "commands/waits.h"
#include "curve/point_listing.h"

namespace kelvorin {

namespace {

bool starts(const char* keyword, const char* letters) {
    return std::strncmp(keyword, letters, std::strlen(letters)) == 0;
}

bool exactly(const char* keyword, const char* letters) { return std::strcmp(keyword, letters) == 0; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The slot selected by the character after the letters: 0..3, or -1 after
// the range message. A non-digit selects slot 1.
int slot_from(Session& session, char c) {
    if (!is_digit(c)) return 0;
    if (c >= '1' && c <= '4') return c - '1';
    session.messages.show_message("Function # must be in range 1 to 4");
    return -1;
}

// A function letter alone or followed by a digit.
bool function_keyword(const char* keyword, char letter) {
    return keyword[0] == letter && (keyword[1] == '\0' || is_digit(keyword[1]));
}

// True when the switch was accepted; a refused switch leaves the field alone
// and its caller must not apply the switch's consequences either.
bool set_switch(Session& session, char* argument, std::int16_t& field) {
    const auto value = switch_argument(session, argument);
    if (value) field = *value;
    return value.has_value();
}

void set_integer(Session& session, char* argument, int low, int high, std::int16_t& field) {
    if (const auto value = integer_argument(session, argument, low, high)) field = static_cast<std::int16_t>(*value);
}

// Colour words count when the text begins with the whole word; the rest of
// the word up to the next space is ignored. -1 when no word matches.
int colour_word(const char*& p) {
    static constexpr const char* kWords[] = {"BLACK", "BLUE", "GREEN", "CYAN", "RED", "MAGENTA", "BROWN", "WHITE"};
    while (*p == ' ') ++p;
    for (int i = 0; i < 8; ++i) {
        if (starts(p, kWords[i])) {
            while (*p && *p != ' ') ++p;
            return i;
        }
    }
    return -1;
}

void console_colour(Session& session, const char* keyword, char* argument) {
    for (char* p = argument; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    const char* p = argument;
    const int foreground = colour_word(p);
    if (foreground < 0) {
        session.messages.show_message("Invalid color keyword");
        return;
    }
    int background = 0;
    while (*p == ' ') ++p;
    if (*p != '\0') {
        if (!starts(p, "ON ")) {
            session.messages.show_message("Invalid color phrase");
            return;
        }
        p += 3;
        background = colour_word(p);
        if (background < 0) {
            session.messages.show_message("Invalid color keyword");
            return;
        }
    }
    const auto attribute = static_cast<std::int16_t>(background * 16 + foreground);
    if (attribute == 0) return;
    PlotSettings& s = session.settings;
    std::int16_t* field = nullptr;
    if (exactly(keyword, "COLORHEAD")) field = &s.color_head;
    else if (exactly(keyword, "COLORMESSAGE") || exactly(keyword, "COLORMSG")) field = &s.color_message;
    else if (exactly(keyword, "COLOREDIT")) field = &s.color_edit;
    else if (exactly(keyword, "COLORHELP")) field = &s.color_help;
    else if (exactly(keyword, "COLORHELPHEAD")) field = &s.color_help_head;
    else if (exactly(keyword, "COLORBORDER")) field = &s.color_border;
    if (!field) {
        session.messages.show_message("Unrecognized command");
        return;
    }
    *field = attribute;
    session.console_redraw_pending = true;
}

void domain(Session& session, char* argument) {
    argument = skip_blanks(argument);
    if (*argument == '\0') return;
    const char* end = argument + std::strlen(argument);
    const std::optional<double> first = constant_argument(session, argument);
    if (!first) return;
    char* second_text = session.compiler.scan_position();
    // One value, or no comma before the second: the second value is missing.
    if (second_text == nullptr || second_text <= argument || second_text > end || second_text[-1] != ',' ||
        *skip_blanks(second_text) == '\0') {
        session.messages.show_message("Invalid domain");
        return;
    }
    const std::optional<double> second = constant_argument(session, second_text);
    if (!second) return;
    // Equal values, values outside the double range, and an interval too
    // wide for a double (the points could not be spaced along it) are refused.
    if (*first == *second || !std::isfinite(*first) || !std::isfinite(*second) ||
        !std::isfinite(*second - *first)) {
        session.messages.show_message("Invalid domain");
        return;
    }
    session.settings.domain_min = std::fmin(*first, *second);
    session.settings.domain_max = std::fmax(*first, *second);
}

void parameter(Session& session, int number, char* argument) {
    const auto i = static_cast<std::size_t>(number);
    if (*skip_blanks(argument) == '\0') {
        session.settings.param_defined[i] = 0;
        return;
    }
    if (const auto value = constant_argument(session, argument)) {
        session.settings.param_value[i] = *value;
        session.settings.param_defined[i] = 1;
    }
}

// Rows 36 to 39: letter R or Y defines the primary expression, A or X the
// secondary one.
void define_function(Session& session, char letter, const char* keyword, const char* joined, char* argument) {
    const int slot_index = slot_from(session, keyword[1]);
    if (slot_index < 0) return;
    FunctionSlot& slot = session.settings.functions[static_cast<std::size_t>(slot_index)];
    const bool primary = letter == 'Y' || letter == 'R';
    expr::CompiledExpression& code = primary ? slot.primary_code : slot.secondary_code;
    std::string& text = primary ? slot.primary_text : slot.secondary_text;
    if (*skip_blanks(argument) == '\0') {
        code.reset();
        text.clear();
        return;
    }
    const std::string typed(joined);
    // A definition longer than SAVE can write back is refused before compiling.
    if (typed.size() > kMaxDefinitionText) {
        session.messages.show_message("Command line is too long");
        return;
    }
    expr::CompiledExpression compiled = session.compiler.compile_expression(argument, true);
    if (!compiled) return;
    const int variable = session.compiler.independent_variable();
    int kind = kKindNone;
    const char* refusal = nullptr;
    switch (letter) {
        case 'Y':
            if (variable == expr::kVariableA) refusal = "Improper independent variable";
            else kind = variable == expr::kVariableT ? kKindParametric : kKindCartesian;
            break;
        case 'R':
            if (variable == expr::kVariableX) refusal = "Improper independent variable";
            else kind = variable == expr::kVariableT ? kKindPolarParametric : kKindPolar;
            break;
        case 'X':
            if (variable == expr::kVariableT) kind = kKindParametric;
            else refusal = "X must be a function of T";
            break;
        default:
            if (variable == expr::kVariableT) kind = kKindPolarParametric;
            else refusal = "A must be a function of T";
            break;
    }
    if (refusal) {
        session.messages.show_message(refusal);
        return;
    }
    if (variable == expr::kNoVariable) session.messages.show_message("No independent variable");
    set_plot_kind(session.settings, kind, slot_index);
    code = std::move(compiled);
    text = typed;
}

void title(Session& session, char* argument) {
    if (std::strlen(argument) > kMaxTitle) {
        session.messages.show_message("Title string too long");
        return;
    }
    session.settings.title = argument;
}

void printer_device(Session& session, char* argument) {
    // A device name longer than the field is refused rather than cut to a
    // different name.
    if (std::strlen(argument) > kMaxPrinterDevice) {
        session.messages.show_message("Printer device name too long");
        return;
    }
    session.settings.printer_device = argument;
}

void resolution(Session& session, char* argument) {
    // A refused value (out of range or not constant) keeps the resolution.
    const auto value = integer_argument(session, argument, 0, 9999);
    if (!value) return;
    if (*value == 150) {
        session.settings.printer_resolution = 1;
    } else if (*value == 300) {
        session.settings.printer_resolution = 2;
    } else {
        session.messages.show_message("Resolution must be 150 or 300.");
        session.settings.printer_resolution = 1;
    }
}

void display(Session& session, char* argument) {
    argument = skip_blanks(argument);
    if (*argument == '\0') return;
    session.messages.show_message(argument);
    wait_seconds_or_key(session, 3);
}

void calculate(Session& session, char* argument) {
    if (const auto value = constant_argument(session, argument)) session.messages.show_message(format_text("%G", *value));
}

void help(Session& session) {
    session.console().show_help();
    session.console().redraw_console();
}

void table(Session& session) {
    // The table shows the points a plot would use, so they are computed and
    // scaled as for a plot (the scaling writes its trace first).
    if (!compute_table_points(session.settings, session.points, session.messages)) return;
    session.plot_service().scale_for_table(session.settings.label_on);
    if (!write_point_table(session.settings, session.points, session.output)) {
        session.messages.show_message("Unable to write the point table");
    }
}

}  // namespace

void dispatch_command(Session& session, const char* joined, const char* k, char* argument) {
    PlotSettings& s = session.settings;
    if (k[0] == '\0') return;
    if (starts(k, "EXI") || starts(k, "STO") || starts(k, "QUI")) {
        session.end_program(0);
    } else if (starts(k, "AX")) {
        if (set_switch(session, argument, s.axes_on) && !s.axes_on) s.label_on = 0;
    } else if (starts(k, "CAL")) {
        calculate(session, argument);
    } else if (starts(k, "CL")) {
        // Accepted and ignored.
    } else if (starts(k, "COLOR")) {
        console_colour(session, k, argument);
    } else if (starts(k, "COM")) {
        set_switch(session, argument, s.commonscale_on);
    } else if (starts(k, "CAX")) {
        set_integer(session, argument, 1, 15, s.axes_color);
    } else if (starts(k, "CF")) {
        const int slot = slot_from(session, k[2]);
        if (slot >= 0) set_integer(session, argument, 1, 15, s.function_color[static_cast<std::size_t>(slot)]);
    } else if (starts(k, "CGR")) {
        set_integer(session, argument, 1, 15, s.grid_color);
    } else if (starts(k, "CTI")) {
        set_integer(session, argument, 1, 15, s.title_color);
    } else if (starts(k, "DAT")) {
        read_data_file(session, argument);
    } else if (exactly(k, "DB")) {
        set_switch(session, argument, s.debug_on);
    } else if (starts(k, "DIS")) {
        display(session, argument);
    } else if (exactly(k, "DO")) {
        open_command_file(session, argument, true);
    } else if (starts(k, "DOM")) {
        domain(session, argument);
    } else if (starts(k, "GRI")) {
        if (set_switch(session, argument, s.grid_on) && s.grid_on) s.axes_on = 1;
    } else if (starts(k, "HEL")) {
        help(session);
    } else if (starts(k, "LAB")) {
        if (set_switch(session, argument, s.label_on) && s.label_on) s.axes_on = 1;
    } else if (starts(k, "LIS")) {
        set_switch(session, argument, s.list_on);
    } else if (starts(k, "N")) {
        if (const auto value = integer_argument(session, argument, 2, kMaxPoints)) s.numpoints = *value;
    } else if (starts(k, "ORI")) {
        set_switch(session, argument, s.origin_on);
    } else if (starts(k, "PAU")) {
        pause_wait(session, argument);
    } else if (starts(k, "PRI")) {
        if (const auto value = switch_argument(session, argument)) s.print_mode = *value;
    } else if (k[0] == 'P' && is_digit(k[1]) && k[2] == '\0') {
        parameter(session, k[1] - '0', argument);
    } else if (starts(k, "PDE")) {
        printer_device(session, argument);
    } else if (exactly(k, "P") || starts(k, "PL")) {
        session.plot_service().run_plot(argument, false);
    } else if (starts(k, "PRE")) {
        resolution(session, argument);
    } else if (starts(k, "WID")) {
        // Any width is stored, also zero or negative: the print path limits it.
        if (const auto value = constant_argument(session, argument)) s.print_width = *value;
    } else if (starts(k, "RA")) {
        domain(session, argument);
    } else if (starts(k, "RES")) {
        session.reset_settings();
    } else if (starts(k, "SAV")) {
        save_function_file(session, argument);
    } else if (starts(k, "TAB")) {
        table(session);
    } else if (starts(k, "TIT")) {
        title(session, argument);
    } else if (function_keyword(k, 'R')) {
        define_function(session, 'R', k, joined, argument);
    } else if (function_keyword(k, 'A')) {
        define_function(session, 'A', k, joined, argument);
    } else if (function_keyword(k, 'X')) {
        define_function(session, 'X', k, joined, argument);
    } else if (function_keyword(k, 'Y')) {
        define_function(session, 'Y', k, joined, argument);
    } else if (starts(k, "WAX")) {
        set_integer(session, argument, 1, 6, s.axes_width);
    } else if (starts(k, "WF")) {
        const int slot = slot_from(session, k[2]);
        if (slot >= 0) set_integer(session, argument, 1, 6, s.function_width[static_cast<std::size_t>(slot)]);
    } else if (starts(k, "WGR")) {
        set_integer(session, argument, 1, 6, s.grid_width);
    } else {
        session.messages.show_message("Unrecognized command");
    }
}

}  // namespace kelvorin
