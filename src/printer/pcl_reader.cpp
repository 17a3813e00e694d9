// Decoding PCL raster streams into pages.
#include "printer/pcl_reader.h"

#include <algorithm>
#include <cstddef>

namespace kelvorin {
namespace {

// The escape byte that opens every sequence; run reacts to it and to the form feed only, and skips
// every other byte between sequences.
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kFormFeed = 0x0C;
// Upper bound for any parameter number and cursor value: read_digits saturates here, so a long run
// of digits cannot overflow a long.
constexpr long kMaxValue = 1000000000L;
// Cap on a page's left and top position in dots, applied by to_dots.
constexpr long kMaxPositionDots = 32767;

struct Value {
    long number = 0;
    bool signed_value = false;  // a leading + or -: a relative move
};

class Reader {
public:
    explicit Reader(std::string_view data)
        : data_(reinterpret_cast<const std::uint8_t*>(data.data())), size_(data.size()) {}

    // Reads until the data ends or damage is found; the final end_page keeps a page that the
    // stream left open.
    PclDocument run() {
        while (pos_ < size_ && !doc_.damaged) {
            const std::uint8_t b = data_[pos_++];
            if (b == kEsc) {
                escape();
            } else if (b == kFormFeed) {
                end_page();
            }
        }
        end_page();
        return std::move(doc_);
    }

private:
    void escape() {
        if (pos_ >= size_) {
            doc_.damaged = true;
            return;
        }
        const std::uint8_t c = data_[pos_++];
        // A two-character sequence ends at once; only ESC E has an effect.
        if (c >= 0x30 && c <= 0x7E) {
            if (c == 'E') reset();
            return;
        }
        // A parameterised sequence starts with a character from 0x21 to 0x2F, such as '*' or '&';
        // any other byte after ESC is dropped.
        if (c < 0x21 || c > 0x2F) return;
        std::uint8_t group = 0;
        if (pos_ < size_ && data_[pos_] >= 0x60 && data_[pos_] <= 0x7E) group = data_[pos_++];
        for (;;) {
            Value v;
            if (!read_value(v)) return;
            if (pos_ >= size_) {
                doc_.damaged = true;
                return;
            }
            const std::uint8_t p = data_[pos_++];
            const bool last = p >= 0x40 && p <= 0x5E;
            const bool more = p >= 0x60 && p <= 0x7E;
            if (!last && !more) return;  // not a parameter letter: drop the sequence
            // A lower-case letter means another parameter follows and is mapped to upper case, so
            // ESC *p525x1018Y runs X (0x78 - 0x20 = 0x58) and then Y, with the same '*' and 'p'.
            const char letter = static_cast<char>(last ? p : p - 0x20);
            command(static_cast<char>(c), static_cast<char>(group), letter, v);
            if (last || doc_.damaged) return;
        }
    }

    // Never fails: a value with no digits is 0, and the digits after a '.' are read and dropped,
    // so "1.5" gives 1.
    bool read_value(Value& v) {
        if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) {
            v.signed_value = true;
            const bool negative = data_[pos_] == '-';
            ++pos_;
            read_digits(v);
            // The sign is applied after reading, so the saturation limits the magnitude in both
            // directions.
            if (negative) v.number = -v.number;
        } else {
            read_digits(v);
        }
        if (pos_ < size_ && data_[pos_] == '.') {
            ++pos_;
            Value fraction;
            read_digits(fraction);
        }
        return true;
    }

    void read_digits(Value& v) {
        while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
            v.number = std::min(kMaxValue, v.number * 10 + (data_[pos_++] - '0'));
        }
    }

    void command(char c, char group, char letter, const Value& v) {
        if (c == '*' && group == 't' && letter == 'R') {
            // A resolution outside 1..2400 is ignored and the previous one stays.
            if (v.number > 0 && v.number <= 2400) dpi_ = static_cast<int>(v.number);
        } else if (c == '*' && group == 'p' && (letter == 'X' || letter == 'Y')) {
            long& cursor = letter == 'X' ? cursor_x_ : cursor_y_;
            // A signed value moves the cursor relative to where it is; the result is kept within
            // 0..kMaxValue.
            cursor = v.signed_value ? cursor + v.number : v.number;
            cursor = std::clamp(cursor, 0L, kMaxValue);
        } else if (c == '*' && group == 'r' && letter == 'A') {
            start_raster(v.number == 1);
        } else if (c == '*' && group == 'b' && letter == 'W') {
            // A row that arrives without a start raster starts a picture at the left edge.
            if (!in_page_) start_raster(false);
            std::vector<std::uint8_t> row;
            if (!take_block(v.number, &row)) return;
            page_.rows.push_back(std::move(row));
        } else if (letter == 'W') {
            // The data block of any other ...W sequence is skipped, so its bytes are not read as
            // commands.
            take_block(v.number, nullptr);
        }
    }

    // The data block of a ...W sequence; a block cut by the end is damage.
    bool take_block(long count, std::vector<std::uint8_t>* into) {
        // A negative count reads no data; the test is written as size_ - pos_ because pos_ never
        // passes size_, so it cannot wrap.
        const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
        if (size_ - pos_ < n) {
            doc_.damaged = true;
            return false;
        }
        if (into != nullptr) into->assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }

    void start_raster(bool at_cursor) {
        // Once rows exist, a further start raster keeps the first position; before any row it
        // positions the picture again.
        if (in_page_ && !page_.rows.empty()) return;  // more rows of the same picture
        in_page_ = true;
        page_.dpi = dpi_;
        page_.left_dots = at_cursor ? to_dots(cursor_x_) : 0;
        page_.top_dots = to_dots(cursor_y_);
    }

    // Cursor units (1/300 inch) to raster dots, limited to a sane page.
    int to_dots(long cursor) const {
        // Example: cursor 600 at 150 dpi gives 600 * 150 / 300 = 300 dots.
        return static_cast<int>(std::min(cursor * dpi_ / 300, kMaxPositionDots));
    }

    void end_page() {
        // A page that was started is kept even when it has no rows.
        if (in_page_) doc_.pages.push_back(std::move(page_));
        page_ = PclPage{};
        in_page_ = false;
    }

    // A reset ends the page and restores the default resolution and cursor.
    void reset() {
        end_page();
        dpi_ = 300;
        cursor_x_ = cursor_y_ = 0;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    PclDocument doc_;
    PclPage page_;
    bool in_page_ = false;
    int dpi_ = 300;
    long cursor_x_ = 0;
    long cursor_y_ = 0;
};

}  // namespace

int PclPage::widest_row_bytes() const {
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

bool PclPage::dot(int col, int row) const {
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= rows.size()) return false;
    const auto& bytes = rows[static_cast<std::size_t>(row)];
    const std::size_t byte = static_cast<std::size_t>(col) / 8;
    if (byte >= bytes.size()) return false;
    // The most significant bit is the leftmost dot: column 9 is byte 1, mask 0x80 >> 1 = 0x40.
    return (bytes[byte] & (0x80 >> (col % 8))) != 0;
}

PclDocument read_pcl(std::string_view data) { return Reader(data).run(); }

}  // namespace kelvorin
