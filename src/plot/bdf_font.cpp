#include "plot/bdf_font.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace kelvorin::plot {

namespace {

constexpr int kMaxGlyphSide = 512;

// std::isspace, with the ASCII bytes (the same six in every locale) decided
// inline: the call per byte was much of the cost of reading a font.
bool is_space(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) return byte == ' ' || (byte >= '\t' && byte <= '\r');
    return std::isspace(byte) != 0;
}

// The whitespace-separated words of a line, one at a time, without copying.
class Words {
public:
    explicit Words(std::string_view line) : rest_(line) {}
    bool next(std::string_view& word) {
        size_t i = 0;
        while (i < rest_.size() && is_space(rest_[i])) ++i;
        const size_t start = i;
        while (i < rest_.size() && !is_space(rest_[i])) ++i;
        word = rest_.substr(start, i - start);
        rest_.remove_prefix(i);
        return !word.empty();
    }

private:
    std::string_view rest_;
};

bool to_int(std::string_view word, int& value) {
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// The next `count` words as ints; false unless there are at least that many
// and each is a whole int (later words are ignored).
bool ints_after(Words& words, int count, int* out) {
    std::string_view word;
    for (int i = 0; i < count; ++i)
        if (!words.next(word) || !to_int(word, out[i])) return false;
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const size_t end = text_.find('\n', pos_);
        const size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        last_ = pos_;
        pos_ = stop + 1;
        return true;
    }
    // Gives the last line back, so that the next font of a collection is
    // found after a damaged one.
    void unread() { pos_ = last_; }
    size_t line_start() const { return last_; }
    void seek(size_t position) { pos_ = position; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t last_ = 0;
};

bool starts_font(std::string_view line) { return line.substr(0, 9) == "STARTFONT"; }

// The start of the first line in text[from, to) that begins with `keyword`
// (`from` being a line start), or npos. memmem finds "\n" + keyword with
// long strides instead of looking at every line.
size_t find_line_start(std::string_view text, size_t from, size_t to, std::string_view keyword) {
    if (from >= to) return std::string_view::npos;
    if (text.substr(from, keyword.size()) == keyword) return from;
    char needle[16];
    needle[0] = '\n';
    std::memcpy(needle + 1, keyword.data(), keyword.size());
    const void* hit = memmem(text.data() + from, to - from, needle, keyword.size() + 1);
    if (hit == nullptr) return std::string_view::npos;
    return static_cast<size_t>(static_cast<const char*>(hit) - text.data()) + 1;
}

// The start of the first line from `from` (a line start) that begins with
// `keyword` (1) or with STARTFONT (2), whichever comes first; (text size, 0)
// when neither does.
std::pair<size_t, int> find_line(std::string_view text, size_t from, std::string_view keyword) {
    const size_t found = find_line_start(text, from, text.size(), keyword);
    const size_t limit = found == std::string_view::npos ? text.size() : found;
    const size_t next_font = find_line_start(text, from, limit, "STARTFONT");
    if (next_font != std::string_view::npos) return {next_font, 2};
    if (found != std::string_view::npos) return {found, 1};
    return {text.size(), 0};
}

std::string unquote(std::string_view line, std::string_view keyword) {
    std::string_view rest = line.substr(keyword.size());
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return std::string(rest);
}

// The hex digits of one bitmap row into bytes: the line must hold exactly
// one word of at least 2 * bytes digits (later digits are ignored).
bool read_hex_row(std::string_view line, std::uint8_t* out, int bytes) {
    while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
    if (line.empty() || static_cast<int>(line.size()) < 2 * bytes) return false;
    for (const char c : line)
        if (is_space(c)) return false;
    for (int b = 0; b < bytes; ++b) {
        const int hi = hex_value(line[static_cast<size_t>(2 * b)]);
        const int lo = hex_value(line[static_cast<size_t>(2 * b + 1)]);
        if (hi < 0 || lo < 0) return false;
        out[b] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Reads one glyph from after STARTCHAR up to ENDCHAR. Returns false for a
// damaged glyph; code is -1 for a glyph outside 0..255 (kept out).
bool read_glyph(LineReader& reader, BdfGlyph& glyph, int& code) {
    code = -1;
    bool have_bbx = false;
    std::string_view line;
    while (reader.next(line)) {
        if (starts_font(line)) {
            reader.unread();
            return false;
        }
        Words words(line);
        std::string_view keyword;
        if (!words.next(keyword)) continue;
        int v[4];
        if (keyword == "ENCODING") {
            if (!ints_after(words, 1, v)) return false;
            code = v[0] >= 0 && v[0] <= 255 ? v[0] : -1;
        } else if (keyword == "DWIDTH") {
            if (!ints_after(words, 1, v)) return false;
            glyph.advance = v[0];
        } else if (keyword == "BBX") {
            if (!ints_after(words, 4, v)) return false;
            if (v[0] < 0 || v[1] < 0 || v[0] > kMaxGlyphSide || v[1] > kMaxGlyphSide) return false;
            glyph.width = v[0];
            glyph.height = v[1];
            glyph.x_offset = v[2];
            glyph.y_offset = v[3];
            have_bbx = true;
        } else if (keyword == "BITMAP") {
            if (!have_bbx) return false;
            const int bpr = glyph.bytes_per_row();
            glyph.rows.assign(static_cast<size_t>(bpr * glyph.height), 0);
            for (int r = 0; r < glyph.height; ++r) {
                if (!reader.next(line)) return false;
                if (starts_font(line)) {
                    reader.unread();
                    return false;
                }
                if (!read_hex_row(line, glyph.rows.data() + static_cast<size_t>(r * bpr), bpr)) return false;
            }
        } else if (keyword == "ENDCHAR") {
            return have_bbx && glyph.rows.size() == static_cast<size_t>(glyph.bytes_per_row() * glyph.height);
        }
    }
    return false;
}

bool sound_header(const BdfFont& font) {
    return font.pixel_size > 0 && font.ascent >= 0 && font.descent >= 0 && font.ascent <= kMaxGlyphSide &&
           font.descent <= kMaxGlyphSide;
}

// Reads the glyphs of a font, from its first STARTCHAR up to ENDFONT.
bool read_glyphs(LineReader& reader, BdfFont& font) {
    std::string_view line;
    while (reader.next(line)) {
        if (starts_font(line)) {
            reader.unread();
            return false;
        }
        Words words(line);
        std::string_view keyword;
        if (!words.next(keyword)) continue;
        if (keyword == "STARTCHAR") {
            BdfGlyph glyph;
            int code = -1;
            if (!read_glyph(reader, glyph, code)) return false;
            if (code >= 0) {
                font.glyphs.resize(256);
                font.glyphs[static_cast<size_t>(code)] = std::move(glyph);
                ++font.glyph_count;
            }
        } else if (keyword == "ENDFONT") {
            return font.glyph_count > 0;
        }
    }
    return false;
}

// Reads the header of one font from after STARTFONT. With glyphs, goes on
// through the glyphs; without, only notes where they lie and skips to the
// line after ENDFONT.
bool read_font(std::string_view text, LineReader& reader, BdfFont& font, bool with_glyphs) {
    std::string_view line;
    while (reader.next(line)) {
        if (starts_font(line)) {
            reader.unread();
            return false;
        }
        Words words(line);
        std::string_view keyword;
        if (!words.next(keyword)) continue;
        int v[1];
        if (keyword == "FAMILY_NAME") {
            font.family = unquote(line, "FAMILY_NAME");
        } else if (keyword == "PIXEL_SIZE") {
            if (!ints_after(words, 1, v)) return false;
            font.pixel_size = v[0];
        } else if (keyword == "AVERAGE_WIDTH") {
            if (!ints_after(words, 1, v)) return false;
            font.average_width = v[0];
        } else if (keyword == "FONT_ASCENT") {
            if (!ints_after(words, 1, v)) return false;
            font.ascent = v[0];
        } else if (keyword == "FONT_DESCENT") {
            if (!ints_after(words, 1, v)) return false;
            font.descent = v[0];
        } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
            if (!sound_header(font)) return false;
            reader.unread();
            if (with_glyphs) return read_glyphs(reader, font);
            const size_t start = reader.line_start();
            // The glyphs run to the line beginning with ENDFONT; the next
            // STARTFONT line or the end of the text first means damage.
            const auto [at, found] = find_line(text, start, "ENDFONT");
            if (found != 1) {
                reader.seek(at);
                return false;
            }
            const size_t newline = text.find('\n', at);
            const size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
            reader.seek(end);
            font.glyph_text = text.substr(start, end - start);
            return true;
        }
    }
    return false;
}

std::vector<BdfFont> read_collection(std::string_view text, bool with_glyphs) {
    std::vector<BdfFont> fonts;
    LineReader reader(text);
    std::string_view line;
    while (reader.next(line)) {
        if (!starts_font(line)) continue;
        BdfFont font;
        if (read_font(text, reader, font, with_glyphs)) fonts.push_back(std::move(font));
    }
    return fonts;
}

}  // namespace

std::vector<BdfFont> read_bdf_collection(std::string_view text) { return read_collection(text, true); }

std::vector<BdfFont> scan_bdf_collection(std::string_view text) { return read_collection(text, false); }

bool load_bdf_glyphs(BdfFont& font) {
    if (font.glyph_count > 0) return true;
    LineReader reader(font.glyph_text);
    const bool sound = read_glyphs(reader, font);
    if (!sound) {
        font.glyphs.clear();
        font.glyph_count = 0;
    }
    font.glyph_text = {};
    return sound;
}

}  // namespace kelvorin::plot
