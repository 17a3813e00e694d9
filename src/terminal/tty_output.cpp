/*
 * Writes whole texts to a descriptor and builds the cursor-positioning sequence.
 */
#include "terminal/tty_output.h"

#include <unistd.h>

#include <cerrno>

namespace kelvorin::terminal {

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string cursor_to(int row, int column) {
    // The sequence counts from 1: cursor_to(0, 4) gives ESC[1;5H.
    return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

}  // namespace kelvorin::terminal
