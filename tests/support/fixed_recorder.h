// A PlotRecorder for presenter tests: it records one fixed picture for
// every target (noting each target's size), or none when told to fail, and
// offers a blank classic screen.
#pragma once

#include <utility>
#include <vector>

#include "plot/graphics_screen.h"
#include "plot/plot_sink.h"

namespace kelvorin::test_support {

class FixedRecorder : public plot::PlotRecorder {
public:
    explicit FixedRecorder(plot::PlotPicture picture = {}) : picture_(std::move(picture)) {}

    bool record(const plot::PlotTarget& target, plot::PlotPicture& picture) override {
        asked.emplace_back(target.width, target.height);
        if (fail) return false;
        picture = picture_;
        return true;
    }
    const plot::PlotPicture* classic_picture() override { return &picture_; }
    const plot::GraphicsScreen* classic_screen() override { return &screen_; }

    std::vector<std::pair<double, double>> asked;
    bool fail = false;

private:
    plot::PlotPicture picture_;
    plot::GraphicsScreen screen_;
};

}  // namespace kelvorin::test_support
