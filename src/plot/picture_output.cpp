/*
 * Builds a picture file name by copying the pattern character by character, expanding "%d" and
 * "%%".
 */
#include "plot/picture_output.h"

namespace kelvorin::plot {

std::string picture_file_name(const std::string& pattern, int number) {
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Example: "plot%d.png" with 3 gives "plot3.png"; a "%" at the pattern's end is copied as
        // is.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
            name += std::to_string(number);
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return name;
}

}  // namespace kelvorin::plot
