#include "commands/dispatcher.h"

#include <cctype>
#include <cmath>
#include <strings.h>

#include <cstring>
#include <string>
#include <string_view>

#include "commands/arguments.h"
#include "commands/command_files.h"
#include "commands/data_file.h"
#include "commands/function_file.h"
#include "commands/table_file.h"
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
    session.messages.show_message(msg::kFunctionNumberOutOfRange);
    return -1;
}

// A function letter alone or followed by a digit.
bool function_keyword(const char* keyword, char letter) {
    return keyword[0] == letter && (keyword[1] == '\0' || is_digit(keyword[1]));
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
        session.messages.show_message(msg::kInvalidColorKeyword);
        return;
    }
    int background = 0;
    while (*p == ' ') ++p;
    if (*p != '\0') {
        if (!starts(p, "ON ")) {
            session.messages.show_message(msg::kInvalidColorPhrase);
            return;
        }
        p += 3;
        background = colour_word(p);
        if (background < 0) {
            session.messages.show_message(msg::kInvalidColorKeyword);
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
        session.messages.show_message(msg::kUnrecognizedCommand);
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
        session.messages.show_message(msg::kInvalidDomain);
        return;
    }
    const std::optional<double> second = constant_argument(session, second_text);
    if (!second) return;
    // Equal values, values outside the double range, and an interval too
    // wide for a double (the points could not be spaced along it) are refused.
    if (*first == *second || !std::isfinite(*first) || !std::isfinite(*second) ||
        !std::isfinite(*second - *first)) {
        session.messages.show_message(msg::kInvalidDomain);
        return;
    }
    session.settings.domain_min = std::fmin(*first, *second);
    session.settings.domain_max = std::fmax(*first, *second);
}

// YRANGE ymin,ymax fixes the y extremes of the scaling; YRANGE alone or
// YRANGE AUTO fits them to the data again. Unlike DOMAIN the values must
// come in order: a reversed pair is more likely a slip than a wish.
void yrange(Session& session, char* argument) {
    argument = skip_blanks(argument);
    char* end = argument + std::strlen(argument);
    while (end > argument && (end[-1] == ' ' || end[-1] == '\t')) --end;
    const std::string_view word(argument, static_cast<std::size_t>(end - argument));
    if (word.empty() || (word.size() == 4 && strncasecmp(argument, "AUTO", 4) == 0)) {
        session.settings.yrange_on = false;
        return;
    }
    const std::optional<double> first = constant_argument(session, argument);
    if (!first) return;
    char* second_text = session.compiler.scan_position();
    if (second_text == nullptr || second_text <= argument || second_text > end || second_text[-1] != ',' ||
        *skip_blanks(second_text) == '\0') {
        session.messages.show_message(msg::kInvalidYRange);
        return;
    }
    const std::optional<double> second = constant_argument(session, second_text);
    if (!second) return;
    if (!(*first < *second) || !std::isfinite(*first) || !std::isfinite(*second) ||
        !std::isfinite(*second - *first)) {
        session.messages.show_message(msg::kInvalidYRange);
        return;
    }
    session.settings.yrange_on = true;
    session.settings.yrange_min = *first;
    session.settings.yrange_max = *second;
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
        session.messages.show_message(msg::kCommandLineTooLong);
        return;
    }
    expr::CompiledExpression compiled = session.compiler.compile_expression(argument, true);
    if (!compiled) return;
    const int variable = session.compiler.independent_variable();
    int kind = kKindNone;
    const MessageEntry<>* refusal = nullptr;
    switch (letter) {
        case 'Y':
            if (variable == expr::kVariableA) refusal = &msg::kImproperIndependentVariable;
            else kind = variable == expr::kVariableT ? kKindParametric : kKindCartesian;
            break;
        case 'R':
            if (variable == expr::kVariableX) refusal = &msg::kImproperIndependentVariable;
            else kind = variable == expr::kVariableT ? kKindPolarParametric : kKindPolar;
            break;
        case 'X':
            if (variable == expr::kVariableT) kind = kKindParametric;
            else refusal = &msg::kXMustBeFunctionOfT;
            break;
        default:
            if (variable == expr::kVariableT) kind = kKindPolarParametric;
            else refusal = &msg::kAMustBeFunctionOfT;
            break;
    }
    if (refusal) {
        session.messages.show_message(*refusal);
        return;
    }
    if (variable == expr::kNoVariable) session.messages.show_message(msg::kNoIndependentVariable);
    set_plot_kind(session.settings, kind, slot_index);
    code = std::move(compiled);
    text = typed;
}

void title(Session& session, char* argument) {
    if (std::strlen(argument) > kMaxTitle) {
        session.messages.show_message(msg::kTitleTooLong);
        return;
    }
    session.settings.title = argument;
}

void printer_device(Session& session, char* argument) {
    // A device name longer than the field is refused rather than cut to a
    // different name.
    if (std::strlen(argument) > kMaxPrinterDevice) {
        session.messages.show_message(msg::kPrinterDeviceNameTooLong);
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
        session.messages.show_message(msg::kResolution150Or300);
        session.settings.printer_resolution = 1;
    }
}

void display(Session& session, char* argument) {
    argument = skip_blanks(argument);
    if (*argument == '\0') return;
    session.messages.show_message(msg::kUserText(argument));
    wait_seconds_or_key(session, 3);
}

void calculate(Session& session, char* argument) {
    const auto value = constant_argument(session, argument);
    if (!value) return;
    // A NaN's sign bit depends on how the library and the build computed it
    // and means nothing, so every NaN shows as "NAN".
    if (std::isnan(*value)) {
        session.messages.show_answer(msg::kCalculatedNotANumber);
    } else {
        session.messages.show_answer(msg::kCalculatedValue(*value));
    }
}

void help(Session& session) {
    session.console().show_help();
    session.console().redraw_console();
}

// TAB prints the table; TAB FILE writes it to FILE.
void table(Session& session, char* argument) {
    // The table shows the points a plot would use, so they are computed and
    // scaled as for a plot (the scaling writes its trace first).
    if (!compute_table_points(session.settings, session.points, session.messages)) return;
    session.plot_service().scale_for_table(session.settings.label_on);
    argument = skip_blanks(argument);
    if (*argument != '\0') {
        write_table_file(session, argument);
        return;
    }
    if (!write_point_table(session.settings, session.points, session.output)) {
        session.messages.show_message(msg::kUnableToWritePointTable);
    }
}

// One row of the command table. A keyword matches a row by its leading
// letters (prefix), as a whole (exact), as the row's letter alone or with a
// digit after it (function), or as "P" and one digit (parameter). A row
// either runs its handler or sets one field in the generic way of its kind;
// a setting in slot rows (CF, WF) is the slot selected by the character
// after the letters.
enum class Match : std::uint8_t { prefix, exact, function, parameter };
// integer: a colour (1 to 15) or a width (1 to 6) in the row's range.
enum class Setting : std::uint8_t { none, on_off, integer, count };

struct CommandCall {
    const char* joined;
    const char* keyword;
    char* argument;
};

struct CommandRow;
using CommandHandler = void (*)(Session&, const CommandRow&, const CommandCall&);
using SlotField = std::array<std::int16_t, kFunctionSlots> PlotSettings::*;

struct CommandRow {
    const char* letters;
    Match match;
    CommandHandler handler = nullptr;
    Setting setting = Setting::none;
    std::int16_t PlotSettings::*field = nullptr;
    SlotField slot_field = nullptr;
    std::int32_t PlotSettings::*count_field = nullptr;
    int low = 0;
    int high = 0;
    // Runs after a setting row changed its field (AXES, GRID and LABEL
    // follow each other).
    void (*after)(PlotSettings&) = nullptr;
};

constexpr CommandRow run(const char* letters, Match match, CommandHandler handler) {
    return {letters, match, handler};
}
constexpr CommandRow on_off(const char* letters, Match match, std::int16_t PlotSettings::*field,
                            void (*after)(PlotSettings&) = nullptr) {
    return {letters, match, nullptr, Setting::on_off, field, nullptr, nullptr, 0, 1, after};
}
constexpr CommandRow color(const char* letters, std::int16_t PlotSettings::*field) {
    return {letters, Match::prefix, nullptr, Setting::integer, field, nullptr, nullptr, 1, 15};
}
constexpr CommandRow color(const char* letters, SlotField slot_field) {
    return {letters, Match::prefix, nullptr, Setting::integer, nullptr, slot_field, nullptr, 1, 15};
}
constexpr CommandRow width(const char* letters, std::int16_t PlotSettings::*field) {
    return {letters, Match::prefix, nullptr, Setting::integer, field, nullptr, nullptr, 1, 6};
}
constexpr CommandRow width(const char* letters, SlotField slot_field) {
    return {letters, Match::prefix, nullptr, Setting::integer, nullptr, slot_field, nullptr, 1, 6};
}
constexpr CommandRow count(const char* letters, std::int32_t PlotSettings::*field, int low, int high) {
    return {letters, Match::prefix, nullptr, Setting::count, nullptr, nullptr, field, low, high};
}

void labels_follow_axes(PlotSettings& s) {
    if (!s.axes_on) s.label_on = 0;
}
void axes_follow(PlotSettings& s) { s.axes_on = 1; }
void grid_needs_axes(PlotSettings& s) {
    if (s.grid_on) axes_follow(s);
}
void labels_need_axes(PlotSettings& s) {
    if (s.label_on) axes_follow(s);
}

void exit_program(Session& session, const CommandRow&, const CommandCall&) { session.end_program(0); }
void ignore(Session&, const CommandRow&, const CommandCall&) {}
void calculate_row(Session& session, const CommandRow&, const CommandCall& call) {
    calculate(session, call.argument);
}
void console_colour_row(Session& session, const CommandRow&, const CommandCall& call) {
    console_colour(session, call.keyword, call.argument);
}
void data_row(Session& session, const CommandRow&, const CommandCall& call) { read_data_file(session, call.argument); }
void display_row(Session& session, const CommandRow&, const CommandCall& call) { display(session, call.argument); }
void do_row(Session& session, const CommandRow&, const CommandCall& call) {
    open_command_file(session, call.argument, true);
}
void domain_row(Session& session, const CommandRow&, const CommandCall& call) { domain(session, call.argument); }
void yrange_row(Session& session, const CommandRow&, const CommandCall& call) { yrange(session, call.argument); }
void help_row(Session& session, const CommandRow&, const CommandCall&) { help(session); }
void pause_row(Session& session, const CommandRow&, const CommandCall& call) { pause_wait(session, call.argument); }
void parameter_row(Session& session, const CommandRow&, const CommandCall& call) {
    parameter(session, call.keyword[1] - '0', call.argument);
}
void printer_device_row(Session& session, const CommandRow&, const CommandCall& call) {
    printer_device(session, call.argument);
}
void plot_row(Session& session, const CommandRow&, const CommandCall& call) {
    session.plot_service().run_plot(call.argument, false);
}
void resolution_row(Session& session, const CommandRow&, const CommandCall& call) {
    resolution(session, call.argument);
}
void print_width_row(Session& session, const CommandRow&, const CommandCall& call) {
    // Any width is stored, also zero or negative: the print path limits it.
    if (const auto value = constant_argument(session, call.argument)) session.settings.print_width = *value;
}
void reset_row(Session& session, const CommandRow&, const CommandCall&) { session.reset_settings(); }
void save_row(Session& session, const CommandRow&, const CommandCall& call) {
    save_function_file(session, call.argument);
}
void table_row(Session& session, const CommandRow&, const CommandCall& call) { table(session, call.argument); }
void title_row(Session& session, const CommandRow&, const CommandCall& call) { title(session, call.argument); }
void function_row(Session& session, const CommandRow& row, const CommandCall& call) {
    define_function(session, row.letters[0], call.keyword, call.joined, call.argument);
}

// The command table, tried strictly in this order; the first row that
// matches wins, so the order decides every abbreviation (DO before DOM,
// AX before the function letter A, RES and RA before R, COLOR before COM,
// PRI and PRE told apart by their third letter, any N is NUMPOINTS).
constexpr CommandRow kCommands[] = {
    run("EXI", Match::prefix, exit_program),
    run("STO", Match::prefix, exit_program),
    run("QUI", Match::prefix, exit_program),
    on_off("AX", Match::prefix, &PlotSettings::axes_on, labels_follow_axes),
    run("CAL", Match::prefix, calculate_row),
    run("CL", Match::prefix, ignore),
    run("COLOR", Match::prefix, console_colour_row),
    on_off("COM", Match::prefix, &PlotSettings::commonscale_on),
    color("CAX", &PlotSettings::axes_color),
    color("CF", &PlotSettings::function_color),
    color("CGR", &PlotSettings::grid_color),
    color("CTI", &PlotSettings::title_color),
    run("DAT", Match::prefix, data_row),
    on_off("DB", Match::exact, &PlotSettings::debug_on),
    run("DIS", Match::prefix, display_row),
    run("DO", Match::exact, do_row),
    run("DOM", Match::prefix, domain_row),
    on_off("GRI", Match::prefix, &PlotSettings::grid_on, grid_needs_axes),
    run("HEL", Match::prefix, help_row),
    on_off("LAB", Match::prefix, &PlotSettings::label_on, labels_need_axes),
    on_off("LIS", Match::prefix, &PlotSettings::list_on),
    // No row before it begins with LE: no line read before is read differently.
    on_off("LEG", Match::prefix, &PlotSettings::legend_on),
    count("N", &PlotSettings::numpoints, 2, kMaxPoints),
    on_off("ORI", Match::prefix, &PlotSettings::origin_on),
    run("PAU", Match::prefix, pause_row),
    on_off("PRI", Match::prefix, &PlotSettings::print_mode),
    run("P", Match::parameter, parameter_row),
    run("PDE", Match::prefix, printer_device_row),
    run("P", Match::exact, plot_row),
    run("PL", Match::prefix, plot_row),
    run("PRE", Match::prefix, resolution_row),
    run("WID", Match::prefix, print_width_row),
    run("RA", Match::prefix, domain_row),
    run("RES", Match::prefix, reset_row),
    run("SAV", Match::prefix, save_row),
    run("TAB", Match::prefix, table_row),
    run("TIT", Match::prefix, title_row),
    run("R", Match::function, function_row),
    run("A", Match::function, function_row),
    run("X", Match::function, function_row),
    run("Y", Match::function, function_row),
    run("YRA", Match::prefix, yrange_row),
    width("WAX", &PlotSettings::axes_width),
    width("WF", &PlotSettings::function_width),
    width("WGR", &PlotSettings::grid_width),
};

bool matches(const CommandRow& row, const char* k) {
    switch (row.match) {
        case Match::prefix: return starts(k, row.letters);
        case Match::exact: return exactly(k, row.letters);
        case Match::function: return function_keyword(k, row.letters[0]);
        case Match::parameter: return k[0] == row.letters[0] && is_digit(k[1]) && k[2] == '\0';
    }
    return false;
}

// The generic setting rows: a switch, or an integer in the row's range
// (colours 1 to 15, widths 1 to 6), in one field or in the selected slot.
void apply_setting(Session& session, const CommandRow& row, const CommandCall& call) {
    PlotSettings& s = session.settings;
    if (row.setting == Setting::on_off) {
        // A refused switch changes nothing, its consequences included.
        const auto value = switch_argument(session, call.argument);
        if (!value) return;
        s.*row.field = *value;
    } else if (row.setting == Setting::count) {
        if (const auto value = integer_argument(session, call.argument, row.low, row.high)) s.*row.count_field = *value;
    } else {
        std::int16_t* field = &(s.*row.field);
        if (row.slot_field != nullptr) {
            const int slot = slot_from(session, call.keyword[std::strlen(row.letters)]);
            if (slot < 0) return;
            field = &(s.*row.slot_field)[static_cast<std::size_t>(slot)];
        }
        set_integer(session, call.argument, row.low, row.high, *field);
    }
    if (row.after != nullptr) row.after(s);
}

}  // namespace

void dispatch_command(Session& session, const char* joined, const char* k, char* argument) {
    if (k[0] == '\0') return;
    const CommandCall call{joined, k, argument};
    for (const CommandRow& row : kCommands) {
        if (!matches(row, k)) continue;
        if (row.handler != nullptr) row.handler(session, row, call);
        else apply_setting(session, row, call);
        return;
    }
    session.messages.show_message(msg::kUnrecognizedCommand);
}

}  // namespace kelvorin
