// SmoothFont: the bundled DejaVu Sans, loaded through FreeType the first
// time it is asked for, for the smooth pictures to draw with and to
// measure their texts by. Text is Latin-1 bytes. Without the font file
// face() is null and failure() says why.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/message_catalogue.h"
#include "core/messages.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace kelvorin::render {

inline constexpr char kSmoothFontFile[] = "DejaVuSans.ttf";

// Where the TTF file is, or nothing when it cannot be found.
using FontFinder = std::function<std::optional<std::string>()>;

class SmoothFont {
public:
    explicit SmoothFont(FontFinder find_font);
    ~SmoothFont();
    SmoothFont(const SmoothFont&) = delete;
    SmoothFont& operator=(const SmoothFont&) = delete;

    // Cairo's face of the font; null when it cannot be loaded.
    cairo_font_face_t* face();
    // The advance of the text at a size of 1 (one em), with hinted metrics
    // off, as Cairo lays it out; 0 without the font.
    double advance(std::string_view text);
    // The font's ascent and descent at a size of 1.
    double ascent();
    double descent();

    // Set once loading the font failed: the message that says so.
    const std::optional<Message>& failure() const { return failure_; }

private:
    struct Loaded;
    const Loaded* load();

    FontFinder find_font_;
    std::unique_ptr<Loaded> loaded_;
    bool tried_ = false;
    std::optional<Message> failure_;
};

}  // namespace kelvorin::render
