// The computed points of up to four curves: row = point, column = function
// slot. Lives for the whole run; nothing clears it.
#pragma once

#include <array>
#include <memory>

namespace kelvorin {

inline constexpr int kMaxPoints = 2000;
inline constexpr int kFunctionSlots = 4;

struct PointBuffer {
    std::array<std::array<double, kFunctionSlots>, kMaxPoints> x_values{};
    std::array<std::array<double, kFunctionSlots>, kMaxPoints> y_values{};
};

// A zeroed PointBuffer in a large buffer of its own: a plot of 2000 points
// writes all of its 128 KiB.
struct PointBufferRelease {
    void operator()(PointBuffer* points) const noexcept;
};
using OwnedPointBuffer = std::unique_ptr<PointBuffer, PointBufferRelease>;
OwnedPointBuffer make_point_buffer();

}  // namespace kelvorin
