// What the font fuzzers draw: every character code, at places on and past
// each edge of the drawing area (plot units of the 140 x 100 window).
#pragma once

#include <string>
#include <utility>

namespace kelvorin::fuzz {

inline std::string every_character() {
    std::string text;
    for (int code = 1; code < 256; ++code) text.push_back(static_cast<char>(code));
    return text;
}

inline constexpr std::pair<double, double> kEdgePlaces[] = {
    {0.0, 100.0}, {139.5, 100.0}, {0.0, 0.5},    {139.9, 0.1},  {70.0, 50.0},
    {-3.0, 101.0}, {141.0, -1.0}, {-1e6, 1e6},   {1e6, -1e6},   {135.0, 2.0},
};

}  // namespace kelvorin::fuzz
