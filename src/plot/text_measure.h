// TextMeasure: how large a text is on a target, in the target's own units,
// so that a plot is laid out for the target it is drawn on. Each target
// has one: the smooth pictures measure with the font they draw with
// (render/smooth_text_measure.h), text cells count characters
// (CellTextMeasure), the classic screen uses its bitmap fonts.
#pragma once

#include <string_view>

#include "plot/picture_device.h"

namespace kelvorin::plot {

struct TextSize {
    double width = 0;   // the advance of the whole text
    double height = 0;  // a line: ascent and descent
    double ascent = 0;  // the baseline's distance below the line's top
};

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The size of the text set in its role's font.
    virtual TextSize size(std::string_view text, TextRole role) const = 0;
    // The role's font size (its em), for the device that draws the text.
    virtual double em(TextRole role) const = 0;
    // Where text stands on a grid (text cells), the grid's step across and
    // down; 0 where text may stand anywhere.
    virtual double grid_across() const { return 0; }
    virtual double grid_down() const { return 0; }
};

// Text cells measured in braille dots: a character is one cell, 2 dots
// across and 4 down, whatever its role.
class CellTextMeasure : public TextMeasure {
public:
    static constexpr double kDotsAcross = 2;
    static constexpr double kDotsDown = 4;
    TextSize size(std::string_view text, TextRole) const override {
        return {static_cast<double>(text.size()) * kDotsAcross, kDotsDown, kDotsDown};
    }
    double em(TextRole) const override { return kDotsDown; }
    double grid_across() const override { return kDotsAcross; }
    double grid_down() const override { return kDotsDown; }
};

}  // namespace kelvorin::plot
