/*
 * Passes lines to the raster canvas until the page is abandoned. Each text is placed from its
 * anchor using the chosen soft font's width and digit height, and the text size is chosen lazily
 * at the first text after a part or colour change.
 */
#include "plot/page_device.h"

#include "plot/plot_frame.h"

namespace kelvorin::plot {

void PageDevice::set_line_weight(int weight) {
    if (!abandoned_) canvas_.set_line_width(weight);
}

void PageDevice::move_to(double x, double y) {
    if (!abandoned_) canvas_.move_to(x, y);
}

void PageDevice::line_to(double x, double y) {
    if (!abandoned_) canvas_.draw_to(x, y);
}

void PageDevice::choose_text_size() {
    text_size_chosen_ = true;
    // Labels and titles are printed at the height of a screen character.
    text_height_ = fonts_.select_text_size(kCharHeight, canvas_, opener_, messages_);
    // The page is abandoned only when the set holds no font and reports a failure. From then on
    // every call here draws nothing.
    if (fonts_.fonts().empty() && fonts_.failure()) abandoned_ = true;
}

void PageDevice::text(std::string_view text, TextRole, const TextAnchor& anchor, const TextBox&) {
    if (abandoned_) return;
    if (!text_size_chosen_) choose_text_size();
    // Checked again because choose_text_size can itself abandon the page.
    if (abandoned_) return;
    // The pen starts at the text's left end on its baseline, text_height
    // below its top.
    const double width = fonts_.text_width(text, canvas_, false);
    double left = anchor.x;
    switch (anchor.across) {
        case AlignAcross::left: left = anchor.x + anchor.gap; break;
        case AlignAcross::centre: left = anchor.x - 0.5 * width; break;
        case AlignAcross::right: left = anchor.x - anchor.gap - width; break;
    }
    double baseline = anchor.y;
    switch (anchor.down) {
        // y grows upwards, so a text hung from its top has its baseline one digit height plus the
        // gap below the anchor. With anchor y 50, height 3 and gap 2.4, the baseline is 44.6.
        case AlignDown::top: baseline = anchor.y - text_height_ - anchor.gap; break;
        case AlignDown::middle: baseline = anchor.y - 0.5 * text_height_; break;
        case AlignDown::bottom: baseline = anchor.y + anchor.gap; break;
    }
    canvas_.move_to(left, baseline);
    fonts_.draw_text(text, canvas_, false);
}

}  // namespace kelvorin::plot
