#include "commands/data_points_reader.h"

#include <charconv>
#include <string>

namespace kelvorin {

namespace {

// No number worth reading is longer; a longer field ends the reading at
// once (a binary file, /dev/zero), without reading the rest of it.
constexpr std::size_t kLongestField = 400;
// A header or comment line longer than this ends the reading too.
constexpr std::size_t kLongestSkippedLine = 65536;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What separates a file's columns: known from its header or its first line
// with a comma or a semicolon. In a file of semicolons, as spreadsheets
// write them where the comma is the decimal mark, a comma belongs to its
// number.
enum class Columns { unknown, commas, semicolons };

// The file's characters, with room to look ahead to the end of a line.
class CharSource {
public:
    explicit CharSource(std::FILE* file) : file_(file) {}
    int get() {
        if (pending_ != EOF) {
            const int c = pending_;
            pending_ = EOF;
            return c;
        }
        if (next_ < ahead_.size()) return static_cast<unsigned char>(ahead_[next_++]);
        return std::getc(file_);
    }
    // Gives back the character just read (one at most).
    void unget(int c) { pending_ = c; }
    // Whether the rest of this line holds a semicolon. What is read ahead
    // (at most a skipped line's length) is handed out again by get.
    bool line_holds_semicolon() {
        if (pending_ == ';' || pending_ == '\n') return pending_ == ';';
        ahead_.erase(0, next_);
        next_ = 0;
        const std::size_t mark = ahead_.find_first_of(";\n");
        if (mark != std::string::npos) return ahead_[mark] == ';';
        for (int c = 0; ahead_.size() < kLongestSkippedLine && (c = std::getc(file_)) != EOF;) {
            ahead_ += static_cast<char>(c);
            if (c == '\n' || c == ';') return c == ';';
        }
        return false;
    }

private:
    std::FILE* file_;
    int pending_ = EOF;
    std::string ahead_;
    std::size_t next_ = 0;
};

// Skips the rest of a line; false when it is longer than any text line.
// A header's separators tell the file's columns.
bool skip_line(CharSource& source, Columns* columns = nullptr) {
    bool comma = false, semicolon = false;
    int c = 0;
    for (std::size_t length = 0; (c = source.get()) != EOF && c != '\n'; ++length) {
        if (length >= kLongestSkippedLine) return false;
        comma = comma || c == ',';
        semicolon = semicolon || c == ';';
    }
    if (columns != nullptr && *columns == Columns::unknown && (comma || semicolon))
        *columns = semicolon ? Columns::semicolons : Columns::commas;
    return true;
}

}  // namespace

std::optional<double> parse_data_number(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t mantissa = i;
    // The decimal exponent of the first non-zero digit, to tell an underflow
    // from an overflow when the value is out of range.
    long magnitude = 0;
    bool nonzero = false;
    std::size_t digits = 0;
    for (; i < n && is_digit(text[i]); ++i, ++digits) {
        if (nonzero) ++magnitude;
        else if (text[i] != '0') nonzero = true;
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && is_digit(text[i]); ++i, ++digits) {
            if (!nonzero) {
                --magnitude;
                if (text[i] != '0') nonzero = true;
            }
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
        if (i == n || !is_digit(text[i])) return std::nullopt;
        long exponent = 0;
        for (; i < n && is_digit(text[i]); ++i) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        }
        magnitude += exponent_negative ? -exponent : exponent;
    }
    if (i != n) return std::nullopt;

    double value = 0.0;
    const char* first = text.data() + mantissa;
    const auto [end, error] = std::from_chars(first, text.data() + n, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too small for a double rounds to zero; too large is no number.
        if (magnitude >= 0) return std::nullopt;
        value = 0.0;
    } else if (error != std::errc() || end != text.data() + n) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

DataPoints read_data_points(std::FILE* file, std::size_t limit) {
    DataPoints result;
    CharSource source(file);
    bool seen_number = false;
    bool header_skipped = false;
    bool field_on_line = false;
    int separators = 0;  // commas and semicolons since the last field on this line
    // Once numbers are separated by commas or semicolons, the file is read
    // in columns: X and Y are the first two numbers of each line.
    bool columns = false;
    Columns separator = Columns::unknown;
    // A comma met while the separator is unknown: the rest of its line
    // tells whether it is a decimal comma (a semicolon follows) or not.
    const auto comma_separates = [&]() {
        if (separator == Columns::unknown)
            separator = source.line_holds_semicolon() ? Columns::semicolons : Columns::commas;
        return separator == Columns::commas;
    };
    int numbers_on_line = 0;
    bool have_x = false;
    double x = 0.0;
    std::string field;

    int c = source.get();
    // A byte order mark, as some spreadsheets write it.
    if (c == 0xEF) {
        const int second = source.get();
        const int third = second == 0xBB ? source.get() : EOF;
        if (second != 0xBB || third != 0xBF) {
            // Not a number: the first line is the header.
            if (second != '\n' && third != '\n' && !skip_line(source)) return result;
            header_skipped = true;
        }
        c = source.get();
    }
    for (; c != EOF; c = source.get()) {
        if (c == '\n') {
            // In columns a line's lone number has no Y on its line: dropped.
            if (columns) have_x = false;
            field_on_line = false;
            separators = 0;
            numbers_on_line = 0;
            continue;
        }
        if (is_blank(c)) continue;
        if (!field_on_line && separators == 0 && (c == '#' || c == '!')) {
            if (!skip_line(source)) break;
            continue;
        }
        if (c == ';' || (c == ',' && comma_separates())) {
            if (field_on_line) columns = true;
            if (c == ';' && separator == Columns::unknown) separator = Columns::semicolons;
            ++separators;
            continue;
        }

        // An empty field before this one (",5" or "1,,5") would pair the
        // wrong values. A line of separators alone and separators at the end
        // of a line are harmless.
        const bool empty_field_before = separators > (field_on_line ? 1 : 0);
        field.assign(1, static_cast<char>(c));
        while (field.size() <= kLongestField && (c = source.get()) != EOF && c != '\n' && !is_blank(c) && c != ';' &&
               !(c == ',' && comma_separates())) {
            field += static_cast<char>(c);
        }
        if (field.size() > kLongestField) break;
        source.unget(c);
        const bool first_on_line = !field_on_line;
        field_on_line = true;
        separators = 0;

        if (separator == Columns::semicolons) {
            for (char& digit_or_mark : field)
                if (digit_or_mark == ',') digit_or_mark = '.';
        }
        const std::optional<double> value = parse_data_number(field);
        if (!value && first_on_line && !seen_number && !header_skipped) {
            header_skipped = true;
            // The header's separators tell the columns, when its first
            // word did not already.
            if (!skip_line(source, &separator)) break;
            field_on_line = false;
            continue;
        }
        if (!value || empty_field_before) break;
        seen_number = true;
        // Numbers after the first two of a line are further columns.
        if (++numbers_on_line > 2 && columns) continue;
        if (!have_x && result.x_values.size() >= limit) {
            result.more_than_limit = true;
            break;
        }
        if (!have_x) {
            x = *value;
            have_x = true;
        } else {
            result.x_values.push_back(x);
            result.y_values.push_back(*value);
            have_x = false;
        }
    }
    return result;
}

}  // namespace kelvorin
