// SmoothTextMeasure: texts measured in pixels (or points) in the font the
// smooth pictures draw them with, at the sizes chosen for one target.
#pragma once

#include "plot/text_measure.h"
#include "render/smooth_font.h"

namespace kelvorin::render {

class SmoothTextMeasure : public plot::TextMeasure {
public:
    // label_em, title_em: the font sizes of tick labels and legend, and of
    // the title, in the target's units.
    SmoothTextMeasure(SmoothFont& font, double label_em, double title_em)
        : font_(font), label_em_(label_em), title_em_(title_em) {}

    plot::TextSize size(std::string_view text, plot::TextRole role) const override {
        const double em = this->em(role);
        return {font_.advance(text) * em, (font_.ascent() + font_.descent()) * em, font_.ascent() * em};
    }
    double em(plot::TextRole role) const override { return role == plot::TextRole::title ? title_em_ : label_em_; }

private:
    SmoothFont& font_;
    double label_em_, title_em_;
};

}  // namespace kelvorin::render
