// Printer text: PCL bitmap soft fonts read from a download stream
// (KELVORIN.LJF), chosen by height and drawn dot by dot into the RasterCanvas.
//
// SoftFontSet holds the font list and the current font; the Session owns one.
// The file is read at the first select_text_size while the list is empty.
// Reading checks the whole stream and notes each font's descriptor fields and
// where its character blocks lie; a font's glyphs are built from the kept
// bytes only when it is first chosen (or fetched with font()), since a plot
// uses one or two of the many fonts of the file.
// A damaged file loads nothing: its message is shown on the message lines,
// failure() holds it and the caller abandons that print. A missing file
// (reported by the opener's file search) leaves the list empty; text is then
// neither measured nor drawn. Glyph dots off the page are clipped.
//
// Reading never goes past a buffer: every length is checked against the
// bytes actually present, and every loop ends at the end of the data.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "printer/raster_canvas.h"

namespace kelvorin {

struct SoftGlyph {
    int width = 0;        // dots
    int height = 0;       // rows
    int advance = 0;      // dots moved after drawing
    int left_offset = 0;  // pen to the glyph's left column
    int top_offset = 0;   // baseline up to the glyph's top row
    // height rows of (width + 7) / 8 bytes; bits past width are cleared.
    std::vector<std::uint8_t> rows;
    int bytes_per_row() const { return (width + 7) / 8; }
};

struct SoftFont {
    static constexpr int kFirstCode = 33;
    static constexpr int kLastCode = 125;
    int space_width = 0;  // dots
    int height = 0;       // dots; the key for choosing a font
    static constexpr std::size_t kCodes = kLastCode - kFirstCode + 1;
    // Filled when the font is first chosen; empty before.
    std::array<std::optional<SoftGlyph>, kCodes> glyphs;

    // The glyph for a character code, or nullptr (always before the glyphs are built).
    const SoftGlyph* glyph(int code) const;

    // Until the glyphs are built: the file's bytes and, for each code, the
    // offset of the character descriptor of its last block (kNoBlock for none).
    static constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;
    std::string_view source;
    std::array<std::uint32_t, kCodes> blocks{};
    bool built = false;
};

// Opens a soft-font file by name for reading in binary; nullptr when it
// cannot be found (the opener reports that itself).
using FontFileOpener = std::function<std::FILE*(const std::string& name)>;

// fopen(name, "rb"), without search and without messages.
std::FILE* open_font_file_plain(const std::string& name);

class SoftFontSet {
public:
    static constexpr int kMaxDescriptorBytes = 164;

    // Reads every font of the file, appending to the list. Returns false for
    // a damaged file (message shown, failure() set, nothing from it kept) and
    // for a file that cannot be opened.
    bool load_font_file(const std::string& name, const FontFileOpener& opener,
                        Messages& messages);
    // The same reading from bytes in memory.
    bool load_font_data(std::string_view data, Messages& messages);

    // Loads "KELVORIN.LJF" when the list is empty, makes the font nearest to
    // the size (in plot units, scaled by the canvas's y_scale) current, and
    // returns the digit height in plot units. Returns 0.0 when no font is
    // loaded. failure() tells whether the file was damaged.
    double select_text_size(double size, const RasterCanvas& canvas, const FontFileOpener& opener,
                            Messages& messages);

    // Width of the text in plot units with the current font (1.0 in debug).
    double text_width(std::string_view text, const RasterCanvas& canvas, bool debug_on) const;
    // Draws the text at the canvas's current point and advances cur_col.
    void draw_text(std::string_view text, RasterCanvas& canvas, bool debug_on) const;
    // ORs one glyph into the canvas at the current point and advances cur_col.
    static void draw_glyph(const SoftGlyph& glyph, RasterCanvas& canvas);

    // The fonts in the order of the file; their glyphs may not be built yet.
    const std::vector<std::unique_ptr<SoftFont>>& fonts() const { return fonts_; }
    // The font at index (< fonts().size()) with its glyphs built.
    const SoftFont& font(std::size_t index);
    const SoftFont* current_font() const { return current_; }
    const std::optional<Message>& failure() const { return failure_; }

private:
    bool load_bytes(std::string bytes, Messages& messages);

    // The bytes of every file read, kept for building glyphs later.
    std::vector<std::unique_ptr<const std::string>> sources_;
    std::vector<std::unique_ptr<SoftFont>> fonts_;
    const SoftFont* current_ = nullptr;
    std::optional<Message> failure_;
};

}  // namespace kelvorin
