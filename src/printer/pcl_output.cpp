// The PCL raster job for one page.
#include "printer/pcl_output.h"

#include <algorithm>
#include <charconv>

namespace kelvorin {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kFormFeed = 0x0C;
// Bytes gathered before each write to the port.
constexpr std::size_t kChunk = 64 * 1024;

// Writes value in decimal with no padding; 24 bytes hold every long long's digits and its sign.
void append_number(std::string& out, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Appends one parameterized PCL command: escape, letters, number, terminator, so ("*t", 300, 'R')
// gives ESC *t300R.
void append_command(std::string& out, const char* letters, long long value, char terminator) {
    out.push_back(kEsc);
    out.append(letters);
    append_number(out, value);
    out.push_back(terminator);
}

}  // namespace

bool write_pcl_page(const RasterCanvas& canvas, PrinterPort& port) {
    std::string out;
    out.reserve(kChunk + static_cast<std::size_t>(canvas.bytes_per_row()) + 16);
    bool ok = true;
    // Writes what is gathered and empties the buffer; once a write fails ok stays false, but later
    // chunks are still written.
    auto flush = [&] {
        if (!out.empty()) ok = port.write(out.data(), out.size()) && ok;
        out.clear();
    };

    const int dpi = canvas.dpi();
    out.push_back(kEsc);
    out.push_back('E');
    // Resolution code 1 means 150 dpi; any other, 300.
    append_command(out, "*t", canvas.resolution_code() == 1 ? 150 : 300, 'R');
    // A signed position would be a relative move in PCL: a picture wider
    // than the 8 x 10 inch area starts at the edge instead.
    const long long left = std::max(0LL, (8LL * dpi - canvas.width_dots()) / 2) * (300 / dpi);
    // Cursor positions are in 300ths of an inch: at 150 dpi a 1000-dot-wide picture leaves (1200 -
    // 1000) / 2 = 100 dots, sent as 200.
    const long long top = std::max(0LL, (10LL * dpi - canvas.height_dots()) / 2) * (300 / dpi);
    append_command(out, "*p", left, 'X');
    append_command(out, "*p", top, 'Y');
    append_command(out, "*r", 1, 'A');

    for (int r = 0; r < canvas.height_dots(); ++r) {
        const std::uint8_t* row = canvas.row_address(r);
        // Trailing zero bytes are dropped, so a blank or missing row is sent as an empty transfer
        // that still advances one row.
        int n = row != nullptr ? canvas.bytes_per_row() : 0;
        while (n > 0 && row[n - 1] == 0) --n;
        append_command(out, "*b", n, 'W');
        if (n > 0) out.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(n));
        if (out.size() >= kChunk) flush();
    }
    // Ends raster graphics, ejects the page with a form feed and resets the printer.
    out.push_back(kEsc);
    out.append("*rB");
    out.push_back(kFormFeed);
    out.push_back(kEsc);
    out.push_back('E');
    flush();
    return ok;
}

bool send_page(const RasterCanvas& canvas, const std::string& device_name, Messages& messages,
               SpoolerLauncher& launcher) {
    if (canvas.failed()) {
        messages.show_message(*canvas.failure());
        return false;
    }
    std::unique_ptr<PrinterPort> port = open_printer_port(device_name, launcher);
    if (port == nullptr) {
        messages.show_message(msg::kCannotOpenPrinter(device_name.c_str()));
        return false;
    }
    const bool written = write_pcl_page(canvas, *port);
    // finish runs even after a failed write, so an opened port is always finished.
    const bool finished = port->finish();
    // A failed write or close is reported, never taken for a printed page.
    if (!written || !finished) {
        messages.show_message(msg::kErrorWritingToPrinter(device_name.c_str()));
        return false;
    }
    return true;
}

// The same, with a ProcessSpoolerLauncher made for this page.
bool send_page(const RasterCanvas& canvas, const std::string& device_name, Messages& messages) {
    ProcessSpoolerLauncher launcher;
    return send_page(canvas, device_name, messages, launcher);
}

}  // namespace kelvorin
