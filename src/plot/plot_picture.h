// PlotPicture: the record of one plot's drawing calls (colours, line
// weights, moves, lines, boxes and text with its anchor and box), made for
// one target and replayed to the devices that show it with replay().
//
// Its geometry says what it was made for: a classic picture covers the
// 140 x 100 plot-unit window, shown 4:3 like the 640 x 480 screen, in the
// classic colours on black; a fitted one covers its target's own units
// (pixels, points or braille dots, y growing upwards from the bottom left),
// shown in the shape of its target, in the colours of its theme.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/large_buffers.h"
#include "plot/picture_device.h"

namespace kelvorin::plot {

class PlotPicture : public PictureDevice {
public:
    static constexpr double kWidthUnits = 140.0;
    static constexpr double kHeightUnits = 100.0;
    // Width over height of the classic picture as shown.
    static constexpr double kAspect = 4.0 / 3.0;

    struct Step {
        enum class Kind : std::uint8_t { color, weight, move, line, text, part, box };
        Kind kind;
        int value;  // colour index, weight, text number or part
        double x, y;
    };
    struct Text {
        std::string text;
        TextRole role;
        TextAnchor anchor;
        TextBox box;
    };

    // Forgets every call: an empty classic picture on the background.
    void clear();
    // Forgets every call and makes the picture one of this geometry.
    void start(const PictureGeometry& geometry);
    const PictureGeometry& geometry() const { return geometry_; }
    // Makes room for about this many drawing calls at once, so that a
    // plot's thousands of lines are not copied from buffer to buffer as
    // the record grows.
    void reserve(std::size_t steps) { steps_.reserve(steps); }
    bool empty() const { return steps_.empty(); }
    int background() const { return 0; }

    void set_part(PicturePart part) override;
    void set_color(int index) override;
    void set_line_weight(int weight) override;
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox& screen_box) override;
    void box(double left, double bottom, double right, double top) override;

    // Makes every recorded call again, in order, on the device, after
    // telling it the picture's geometry.
    void replay(PictureDevice& device) const;

    // A plot of a few thousand points records as many steps: they are kept
    // in a large buffer.
    using Steps = std::vector<Step, LargeBufferAllocator<Step>>;
    const Steps& steps() const { return steps_; }
    const std::vector<Text>& texts() const { return texts_; }

private:
    Steps steps_;
    std::vector<Text> texts_;
    PictureGeometry geometry_;
};

}  // namespace kelvorin::plot
