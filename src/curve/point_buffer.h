// The computed points of up to four curves: row = point, column = function
// slot. Lives for the whole run; nothing clears it.
#pragma once

#include <array>

namespace kelvorin {

inline constexpr int kMaxPoints = 2000;
inline constexpr int kFunctionSlots = 4;

struct PointBuffer {
    std::array<std::array<double, kFunctionSlots>, kMaxPoints> x_values{};
    std::array<std::array<double, kFunctionSlots>, kMaxPoints> y_values{};
};

}  // namespace kelvorin
