#include "plot/bdf_font.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cstddef>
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

bool to_int(std::string_view word, int& value) {
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// The first `count` white-space separated words of `words` as ints; false
// unless there are at least that many and each is a whole int (later words
// are ignored).
bool ints_after(std::string_view words, int count, int* out) {
    size_t i = 0;
    for (int n = 0; n < count; ++n) {
        while (i < words.size() && is_space(words[i])) ++i;
        const size_t start = i;
        while (i < words.size() && !is_space(words[i])) ++i;
        if (i == start || !to_int(words.substr(start, i - start), out[n])) return false;
    }
    return true;
}

// The line without its leading white space.
std::string_view skip_space(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    return line.substr(i);
}

// Whether the first word of `words` (which starts with no white space) is
// `keyword`; if so, the words after it are left in `words`. The letters are
// compared at once instead of first finding where the word ends (inline,
// so that the compiler compares the constant letters in place).
template <size_t N>
inline bool take_keyword(std::string_view& words, const char (&keyword)[N]) {
    constexpr size_t length = N - 1;
    if (words.size() < length || std::memcmp(words.data(), keyword, length) != 0) return false;
    if (words.size() > length && !is_space(words[length])) return false;
    words.remove_prefix(length);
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

// Where the glyphs that start at `from` (a line start) end: the start of
// the first line from there that begins with ENDFONT (1) or with STARTFONT
// (2), whichever comes first; (text size, 0) when neither does. One pass
// over the bytes: both words have an O at a fixed place (ENDF-O-NT,
// STARTF-O-NT), a letter few glyph lines hold (of the usual ones ENCODING),
// so a byte search for it stops seldom, and each stop looks only at the
// line that would hold it.
std::pair<size_t, int> find_glyphs_end(std::string_view text, size_t from) {
    constexpr std::string_view kEnd = "ENDFONT", kStart = "STARTFONT";
    constexpr size_t kEndO = 4, kStartO = 6;
    const auto begins_line = [&](size_t at) { return at == from || (at > from && text[at - 1] == '\n'); };
    size_t at = from;
    while (at < text.size()) {
        const void* hit = std::memchr(text.data() + at, 'O', text.size() - at);
        if (hit == nullptr) break;
        const size_t o = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (o >= from + kEndO && begins_line(o - kEndO) && text.substr(o - kEndO, kEnd.size()) == kEnd)
            return {o - kEndO, 1};
        if (o >= from + kStartO && begins_line(o - kStartO) && text.substr(o - kStartO, kStart.size()) == kStart)
            return {o - kStartO, 2};
        at = o + 1;
    }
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
// one word of at least 2 * bytes digits (later characters of the word are
// ignored). One pass: spaces, the digits, the rest of the word, spaces.
bool read_hex_row(std::string_view line, std::uint8_t* out, int bytes) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && is_space(*p)) ++p;
    if (p == end) return false;
    if (end - p < 2 * static_cast<std::ptrdiff_t>(bytes)) return false;
    for (int b = 0; b < bytes; ++b, p += 2) {
        const int hi = hex_value(p[0]);
        const int lo = hex_value(p[1]);
        if (hi < 0 || lo < 0) return false;
        out[b] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    while (p < end && !is_space(*p)) ++p;
    while (p < end && is_space(*p)) ++p;
    return p == end;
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
        std::string_view rest = skip_space(line);
        if (rest.empty()) continue;
        int v[4];
        if (take_keyword(rest, "ENCODING")) {
            if (!ints_after(rest, 1, v)) return false;
            code = v[0] >= 0 && v[0] <= 255 ? v[0] : -1;
        } else if (take_keyword(rest, "DWIDTH")) {
            if (!ints_after(rest, 1, v)) return false;
            glyph.advance = v[0];
        } else if (take_keyword(rest, "BBX")) {
            if (!ints_after(rest, 4, v)) return false;
            if (v[0] < 0 || v[1] < 0 || v[0] > kMaxGlyphSide || v[1] > kMaxGlyphSide) return false;
            glyph.width = v[0];
            glyph.height = v[1];
            glyph.x_offset = v[2];
            glyph.y_offset = v[3];
            have_bbx = true;
        } else if (take_keyword(rest, "BITMAP")) {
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
        } else if (take_keyword(rest, "ENDCHAR")) {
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
        std::string_view rest = skip_space(line);
        if (rest.empty()) continue;
        if (take_keyword(rest, "STARTCHAR")) {
            BdfGlyph glyph;
            int code = -1;
            if (!read_glyph(reader, glyph, code)) return false;
            if (code >= 0) {
                font.glyphs.resize(256);
                font.glyphs[static_cast<size_t>(code)] = std::move(glyph);
                ++font.glyph_count;
            }
        } else if (take_keyword(rest, "ENDFONT")) {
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
        std::string_view rest = skip_space(line);
        if (rest.empty()) continue;
        int v[1];
        if (take_keyword(rest, "FAMILY_NAME")) {
            font.family = unquote(line, "FAMILY_NAME");
        } else if (take_keyword(rest, "PIXEL_SIZE")) {
            if (!ints_after(rest, 1, v)) return false;
            font.pixel_size = v[0];
        } else if (take_keyword(rest, "AVERAGE_WIDTH")) {
            if (!ints_after(rest, 1, v)) return false;
            font.average_width = v[0];
        } else if (take_keyword(rest, "FONT_ASCENT")) {
            if (!ints_after(rest, 1, v)) return false;
            font.ascent = v[0];
        } else if (take_keyword(rest, "FONT_DESCENT")) {
            if (!ints_after(rest, 1, v)) return false;
            font.descent = v[0];
        } else if (take_keyword(rest, "STARTCHAR") || take_keyword(rest, "ENDFONT")) {
            if (!sound_header(font)) return false;
            reader.unread();
            if (with_glyphs) return read_glyphs(reader, font);
            const size_t start = reader.line_start();
            // The glyphs run to the line beginning with ENDFONT; the next
            // STARTFONT line or the end of the text first means damage.
            const auto [at, found] = find_glyphs_end(text, start);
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
