/*
 * Turns the text after a command keyword into a switch, a constant or a bounded integer.
 * integer_argument builds on constant_argument, which runs the session's expression compiler and
 * keeps only a folded constant; each refusal goes out through the session's messages.
 */
#include "commands/arguments.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace kelvorin {

char* skip_blanks(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

std::optional<std::int16_t> switch_argument(Session& session, char* text) {
    // The caller's text is upper-cased in place, and only the first two letters are compared, so
    // "yes" gives 1 and "NOTHING" gives 0.
    for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (std::strncmp(text, "ON", 2) == 0 || std::strncmp(text, "YE", 2) == 0) return 1;
    if (std::strncmp(text, "OF", 2) == 0 || std::strncmp(text, "NO", 2) == 0) return 0;
    session.messages.show_message(msg::kParameterOnOrOff);
    return std::nullopt;
}

std::optional<double> constant_argument(Session& session, char* text) {
    expr::CompiledExpression code = session.compiler.compile_expression(text, false);
    if (!code) return std::nullopt;
    if (!code.is_constant()) {
        session.messages.show_message(msg::kConstantExpressionOnly);
        return std::nullopt;
    }
    return code.constant_value();
}

std::optional<int> integer_argument(Session& session, char* text, int low, int high) {
    const std::optional<double> value = constant_argument(session, text);
    if (!value) return std::nullopt;
    // A value that is not a number lies in no range: it is refused as too small.
    if (*value < low || std::isnan(*value)) {
        session.messages.show_message(msg::kMinimumAcceptableValue(low));
        return std::nullopt;
    }
    if (*value > high) {
        session.messages.show_message(msg::kMaximumAcceptableValue(high));
        return std::nullopt;
    }
    // The range test uses the unrounded value: with high 5, 5.5 is refused although truncation
    // would give 5, while 4.9 passes and gives 4.
    return static_cast<int>(std::trunc(*value));
}

}  // namespace kelvorin
