// Reading PCL soft fonts and drawing printer text into the page bitmap.
#include "printer/soft_font.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace kelvorin {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Command letters longer than this (real ones are two bytes) mark a damaged file.
constexpr std::size_t kMaxCommandLetters = 8;
// A soft-font file larger than this is not a soft-font file.
constexpr std::size_t kMaxFontFileBytes = 16u << 20;
// Numeric parameters saturate here instead of overflowing.
constexpr long kMaxValue = 1000000000L;
constexpr std::size_t kCharDescriptorBytes = 16;
// The descriptor must reach the height field at offset 18.
constexpr long kMinDescriptorBytes = 20;
constexpr std::array<std::uint8_t, 8> kLastByteMask{0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

unsigned be16(const std::uint8_t* p) { return static_cast<unsigned>(p[0] << 8 | p[1]); }
int be16_signed(const std::uint8_t* p) { return static_cast<std::int16_t>(be16(p)); }

struct ParseResult {
    bool ok = true;
    const MessageEntry<>* message = nullptr;      // first message line on failure
    const MessageEntry<>* second_line = nullptr;  // optional second line
};

// The fields of a character descriptor; the raster rows follow it.
SoftGlyph glyph_header(const std::uint8_t* d) {
    SoftGlyph glyph;
    glyph.left_offset = be16_signed(d + 6);
    glyph.top_offset = be16_signed(d + 8);
    glyph.width = static_cast<int>(be16(d + 10));
    glyph.height = static_cast<int>(be16(d + 12));
    glyph.advance = (be16_signed(d + 14) + 3) / 4;
    return glyph;
}

// The size of the raster rows after a character descriptor.
std::size_t raster_bytes(const std::uint8_t* descriptor) {
    return (be16(descriptor + 10) + 7) / 8 * static_cast<std::size_t>(be16(descriptor + 12));
}

// Checks the whole download stream and notes its fonts (in file order): the
// descriptor fields and, per code, where its last character block starts.
// The glyphs themselves are built later by build_glyphs.
ParseResult parse_fonts(std::string_view text, std::vector<std::unique_ptr<SoftFont>>& fonts) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
    SoftFont* target = nullptr;
    int code = -1;
    auto damaged = [] { return ParseResult{false, &msg::kFontFileDamaged}; };
    auto is_digit = [](std::uint8_t b) { return b >= '0' && b <= '9'; };

    while (pos < size) {
        if (data[pos++] != kEsc) return {false, &msg::kFontCommandNotEscape, &msg::kFontFileDamaged};
        // An escape sequence cut off by the end of the file: damaged.
        if (pos >= size) return damaged();
        const std::uint8_t c = data[pos++];
        if (c >= 0x30 && c <= 0x7E) continue;
        if (c < 0x21 || c > 0x2F) continue;

        // The command: its letters up to the digits, then the terminator.
        std::array<char, kMaxCommandLetters + 1> command{};
        std::size_t letters = 0;
        command[letters++] = static_cast<char>(c);
        while (pos < size && !is_digit(data[pos])) {
            if (letters == kMaxCommandLetters) return damaged();
            command[letters++] = static_cast<char>(data[pos++]);
        }
        long value = 0;
        while (pos < size && is_digit(data[pos])) {
            value = std::min(kMaxValue, value * 10 + (data[pos++] - '0'));
        }
        if (pos >= size) return damaged();
        command[letters++] = static_cast<char>(data[pos++]);
        const std::string_view name(command.data(), letters);

        if (name == ")sW") {
            if (value > SoftFontSet::kMaxDescriptorBytes) return {false, &msg::kFontDescriptorTooLong};
            // A descriptor too short to hold the pitch and height fields is damaged.
            if (value < kMinDescriptorBytes) return damaged();
            if (size - pos < static_cast<std::size_t>(value)) return damaged();
            auto font = std::make_unique<SoftFont>();
            font->space_width = static_cast<int>((be16(data + pos + 16) + 3) / 4);
            font->height = static_cast<int>((be16(data + pos + 18) + 2) / 4);
            font->source = text;
            font->blocks.fill(SoftFont::kNoBlock);
            pos += static_cast<std::size_t>(value);
            target = font.get();
            fonts.push_back(std::move(font));
        } else if (name == "*cE") {
            code = static_cast<int>(value);
        } else if (name == "(sW") {
            // A character before any font descriptor or any "*cE" code marks a damaged file.
            if (target == nullptr || code < 0) return damaged();
            if (size - pos < kCharDescriptorBytes) return damaged();
            const std::size_t descriptor = pos;
            pos += kCharDescriptorBytes;
            const std::size_t data_size = raster_bytes(data + descriptor);
            // Raster data cut off by the end of the file, or of an absurd size, is damage.
            if (size - pos < data_size) return damaged();
            if (code >= SoftFont::kFirstCode && code <= SoftFont::kLastCode) {
                // A later block for the same code replaces the earlier one.
                target->blocks[static_cast<std::size_t>(code - SoftFont::kFirstCode)] =
                    static_cast<std::uint32_t>(descriptor);
            }
            pos += data_size;
        }
    }
    return {};
}

// Builds the glyphs of a font from the blocks parse_fonts noted (and checked).
void build_glyphs(SoftFont& font) {
    if (font.built) return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(font.source.data());
    for (std::size_t i = 0; i < SoftFont::kCodes; ++i) {
        if (font.blocks[i] == SoftFont::kNoBlock) continue;
        const std::uint8_t* d = data + font.blocks[i];
        SoftGlyph glyph = glyph_header(d);
        const std::size_t row_bytes = static_cast<std::size_t>(glyph.bytes_per_row());
        const std::size_t data_size = raster_bytes(d);
        glyph.rows.assign(d + kCharDescriptorBytes, d + kCharDescriptorBytes + data_size);
        const std::uint8_t mask = kLastByteMask[static_cast<std::size_t>(glyph.width % 8)];
        for (std::size_t r = 0; r < static_cast<std::size_t>(glyph.height) && row_bytes > 0; ++r) {
            glyph.rows[r * row_bytes + row_bytes - 1] &= mask;
        }
        font.glyphs[i] = std::move(glyph);
    }
    font.built = true;
    font.source = {};
}

}  // namespace

const SoftGlyph* SoftFont::glyph(int code) const {
    if (code < kFirstCode || code > kLastCode) return nullptr;
    const auto& slot = glyphs[static_cast<std::size_t>(code - kFirstCode)];
    return slot ? &*slot : nullptr;
}

std::FILE* open_font_file_plain(const std::string& name) { return std::fopen(name.c_str(), "rb"); }

bool SoftFontSet::load_font_file(const std::string& name, const FontFileOpener& opener,
                                 Messages& messages) {
    std::FILE* file = opener ? opener(name) : open_font_file_plain(name);
    if (file == nullptr) return false;
    std::string bytes;
    // Room for the whole file at once: growing the string as it fills would
    // copy it repeatedly and touch about twice its size in fresh memory.
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<unsigned long long>(status.st_size) <= kMaxFontFileBytes) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[8192];
    std::size_t got = 0;
    bool too_big = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > kMaxFontFileBytes) {
            too_big = true;
            break;
        }
    }
    const bool read_error = std::ferror(file) != 0;
    std::fclose(file);
    if (too_big || read_error) {
        failure_ = msg::kFontFileDamaged;
        messages.show_message(*failure_);
        return false;
    }
    const std::size_t fonts_before = fonts_.size();
    if (!load_bytes(std::move(bytes), messages)) return false;
    // A font file that defines no font (an empty file among them) cannot
    // print a letter: it is reported like a damaged one.
    if (fonts_.size() == fonts_before) {
        failure_ = msg::kFontFileDamaged;
        messages.show_message(*failure_);
        return false;
    }
    return true;
}

bool SoftFontSet::load_font_data(std::string_view data, Messages& messages) {
    return load_bytes(std::string(data), messages);
}

bool SoftFontSet::load_bytes(std::string bytes, Messages& messages) {
    auto source = std::make_unique<const std::string>(std::move(bytes));
    std::vector<std::unique_ptr<SoftFont>> read;
    const ParseResult result = parse_fonts(*source, read);
    if (!result.ok) {
        // Nothing of a damaged file is kept.
        failure_ = *result.message;
        messages.show_message(*failure_);
        if (result.second_line != nullptr) messages.show_message2(*result.second_line);
        return false;
    }
    if (read.empty()) return true;
    for (auto& font : read) fonts_.push_back(std::move(font));
    sources_.push_back(std::move(source));
    return true;
}

const SoftFont& SoftFontSet::font(std::size_t index) {
    SoftFont& chosen = *fonts_.at(index);
    build_glyphs(chosen);
    return chosen;
}

double SoftFontSet::select_text_size(double size, const RasterCanvas& canvas,
                                     const FontFileOpener& opener, Messages& messages) {
    failure_.reset();
    if (fonts_.empty()) {
        current_ = nullptr;
        load_font_file("KELVORIN.LJF", opener, messages);
    }
    if (fonts_.empty()) return 0.0;
    const double target = std::trunc(size * canvas.y_scale() + 0.5);
    // The search starts from an infinite distance, so some font is always
    // chosen however far the target lies from every height.
    double best = std::numeric_limits<double>::infinity();
    SoftFont* chosen = nullptr;
    for (auto it = fonts_.rbegin(); it != fonts_.rend(); ++it) {
        const double distance = std::fabs((*it)->height - target);
        if (chosen == nullptr || distance < best) {
            best = distance;
            chosen = it->get();
        }
    }
    build_glyphs(*chosen);
    current_ = chosen;
    if (!(canvas.y_scale() > 0.0) || !std::isfinite(canvas.y_scale())) return 0.0;
    // Without a glyph for "0" the font height stands in for the digit height.
    const SoftGlyph* zero = current_->glyph('0');
    const int digit_height = zero != nullptr ? zero->top_offset + 1 : current_->height;
    return digit_height / canvas.y_scale();
}

double SoftFontSet::text_width(std::string_view text, const RasterCanvas& canvas, bool debug_on) const {
    if (debug_on) return 1.0;
    // With no font there is nothing to measure: the text has no width.
    if (current_ == nullptr) return 0.0;
    long long dots = 0;
    for (const char ch : text) {
        const int code = static_cast<unsigned char>(ch);
        if (code == ' ') {
            dots += current_->space_width;
        } else if (const SoftGlyph* g = current_->glyph(code)) {
            dots += g->advance;
        }
    }
    return static_cast<double>(dots) / canvas.x_scale();
}

void SoftFontSet::draw_text(std::string_view text, RasterCanvas& canvas, bool debug_on) const {
    if (debug_on || current_ == nullptr) return;
    for (const char ch : text) {
        const int code = static_cast<unsigned char>(ch);
        if (code == ' ') {
            canvas.set_cur_col(canvas.cur_col() + current_->space_width);
        } else if (const SoftGlyph* g = current_->glyph(code)) {
            draw_glyph(*g, canvas);
        }
    }
}

void SoftFontSet::draw_glyph(const SoftGlyph& glyph, RasterCanvas& canvas) {
    const long long x0 = static_cast<long long>(canvas.cur_col()) + glyph.left_offset;
    const long long top = static_cast<long long>(canvas.cur_row()) - glyph.top_offset;
    if (!canvas.failed() && glyph.width > 0 && glyph.height > 0) {
        // Floor division, so a glyph partly left of the page keeps its shape.
        const long long first_byte = x0 >= 0 ? x0 / 8 : -((-x0 + 7) / 8);
        const int shift = static_cast<int>(x0 - first_byte * 8);
        const long long last = x0 + glyph.width - 1;
        const long long last_byte = last >= 0 ? last / 8 : -((-last + 7) / 8);
        const long long dest_bytes = last_byte - first_byte + 1;
        const int src_bytes = glyph.bytes_per_row();
        const int page_bytes = canvas.bytes_per_row();
        const int width = canvas.width_dots();
        // Dots past the page's right edge in its last byte stay white.
        const std::uint8_t edge_mask =
            width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF00 >> (width % 8));
        // Glyph dots off the page are clipped: rows and bytes outside it are skipped.
        for (int k = 0; k < glyph.height; ++k) {
            const long long row = top + k;
            if (row < 0 || row >= canvas.height_dots()) continue;
            std::uint8_t* d = canvas.row_address(static_cast<int>(row));
            const std::uint8_t* s = glyph.rows.data() + static_cast<std::size_t>(k) * src_bytes;
            unsigned carry = 0;
            for (long long i = 0; i < dest_bytes; ++i) {
                unsigned out = 0;
                if (shift == 0) {
                    out = s[i];
                } else if (i < src_bytes) {
                    out = (s[i] >> shift) | carry;
                    carry = (s[i] << (8 - shift)) & 0xFFu;
                } else {
                    out = carry;
                }
                const long long index = first_byte + i;
                if (index < 0 || index >= page_bytes) continue;
                if (index == page_bytes - 1) out &= edge_mask;
                d[index] |= static_cast<std::uint8_t>(out);
            }
        }
    }
    canvas.set_cur_col(canvas.cur_col() + glyph.advance);
}

}  // namespace kelvorin
