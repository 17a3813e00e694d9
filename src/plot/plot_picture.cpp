/*
 * Records drawing calls as a flat list of steps, with texts and box corners kept in a side list
 * that steps point into by position. Replay walks the steps in order and repeats each call on a
 * device, after passing it the geometry. Start and clear empty both lists together, so every index
 * a step holds stays valid for as long as the record lasts.
 */
#include "plot/plot_picture.h"

namespace kelvorin::plot {

void PlotPicture::clear() { start(PictureGeometry{}); }

void PlotPicture::start(const PictureGeometry& geometry) {
    steps_.clear();
    texts_.clear();
    geometry_ = geometry;
}

void PlotPicture::box(double left, double bottom, double right, double top) {
    // The value is the position the next texts entry will take, read before the push, so replay
    // finds the far corner there; with 3 texts recorded it is 3.
    steps_.push_back({Step::Kind::box, static_cast<int>(texts_.size()), left, bottom});
    // The far corner is kept as a text-less entry's anchor.
    texts_.push_back({std::string(), TextRole::label, TextAnchor{right, top}, TextBox{}});
}

void PlotPicture::set_part(PicturePart part) {
    steps_.push_back({Step::Kind::part, static_cast<int>(part), 0, 0});
}

// Only the low four bits are kept, so the index lies in 0 to 15: 17 records as 1, and -1 as 15.
void PlotPicture::set_color(int index) { steps_.push_back({Step::Kind::color, index & 15, 0, 0}); }

void PlotPicture::set_line_weight(int weight) { steps_.push_back({Step::Kind::weight, weight, 0, 0}); }

void PlotPicture::move_to(double x, double y) { steps_.push_back({Step::Kind::move, 0, x, y}); }

void PlotPicture::line_to(double x, double y) { steps_.push_back({Step::Kind::line, 0, x, y}); }

void PlotPicture::text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox& screen_box) {
    // As with boxes, the value is the text's position in texts_, taken before the push; the anchor
    // is also copied into the step's x and y.
    steps_.push_back({Step::Kind::text, static_cast<int>(texts_.size()), anchor.x, anchor.y});
    texts_.push_back({std::string(text), role, anchor, screen_box});
}

void PlotPicture::replay(PictureDevice& device) const {
    device.begin_picture(geometry_);
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Step::Kind::part: device.set_part(static_cast<PicturePart>(step.value)); break;
            case Step::Kind::color: device.set_color(step.value); break;
            case Step::Kind::weight: device.set_line_weight(step.value); break;
            case Step::Kind::move: device.move_to(step.x, step.y); break;
            case Step::Kind::line: device.line_to(step.x, step.y); break;
            case Step::Kind::box: {
                // The far corner comes from the texts entry that the box step indexes.
                const TextAnchor& far = texts_[static_cast<size_t>(step.value)].anchor;
                device.box(step.x, step.y, far.x, far.y);
                break;
            }
            case Step::Kind::text: {
                const Text& t = texts_[static_cast<size_t>(step.value)];
                device.text(t.text, t.role, t.anchor, t.box);
                break;
            }
        }
    }
}

}  // namespace kelvorin::plot
