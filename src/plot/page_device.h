// PageDevice: the printed page as a PictureDevice. A plot replayed to it is
// drawn into the RasterCanvas (whose page the caller has begun and whose
// window is the plot's), lines in the width their weight asks for, text in
// the printer's soft fonts. Colours do not show on the page.
//
// The text size is chosen (and the soft-font file read, the first time) at
// the first text after each change of part or colour, that is once for the
// labels of each axis and once for the title; texts are placed at their
// anchors by the digit height and the widths of that font. A damaged
// soft-font file abandons the page: its message is shown, nothing more is
// drawn and abandoned() tells the caller not to send it.
#pragma once

#include "core/messages.h"
#include "plot/picture_device.h"
#include "printer/raster_canvas.h"
#include "printer/soft_font.h"

namespace kelvorin::plot {

class PageDevice : public PictureDevice {
public:
    PageDevice(RasterCanvas& canvas, SoftFontSet& fonts, FontFileOpener opener, Messages& messages)
        : canvas_(canvas), fonts_(fonts), opener_(std::move(opener)), messages_(messages) {}

    void set_part(PicturePart) override { text_size_chosen_ = false; }
    void set_color(int) override { text_size_chosen_ = false; }
    void set_line_weight(int weight) override;
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox& screen_box) override;

    bool abandoned() const { return abandoned_; }
    // The digit height of the text size last chosen, in plot units (0 with
    // no soft fonts).
    double text_height() const { return text_height_; }

private:
    void choose_text_size();

    RasterCanvas& canvas_;
    SoftFontSet& fonts_;
    FontFileOpener opener_;
    Messages& messages_;
    bool text_size_chosen_ = false;
    bool abandoned_ = false;
    double text_height_ = 0;
};

}  // namespace kelvorin::plot
