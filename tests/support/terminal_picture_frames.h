// The pictures in what the program wrote to its terminal, decoded back to
// pixels: sixel images (with their colour definitions) and kitty images
// (chunked, deflated RGB), each with the cell its top left corner was
// placed at by the cursor move before it. For tests that look at frames
// as the terminal would show them.
#pragma once

#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvorin::test_support {

// One image found in the terminal text: decode_sixel or decode_kitty fills its kind, size, pixels
// and completeness, then decode_pictures fills row and column from the cursor move before it.
struct DecodedPicture {
    enum class Kind { sixel, kitty } kind = Kind::sixel;
    // The cell of the top left corner, from 0; -1 when no cursor move came before.
    int row = -1, column = -1;
    // Zero until a sixel raster attribute or the kitty s= and v= keys are read; rgb is then sized
    // width * height * 3.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom; black where nothing was painted
    // For sixel, the string terminator was found and a width was declared; for kitty, inflating
    // gave exactly width * height * 3 bytes.
    bool complete = false;          // the whole image arrived and decoded

    // No bounds check, so x and y must lie inside the image; e.g. width 4, pixel (1, 2) starts at
    // byte (2 * 4 + 1) * 3 = 27.
    const std::uint8_t* pixel(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
};

namespace picture_decoding {

// Reads decimal digits at `at` and leaves `at` on the first non-digit; with no digit it returns 0
// and `at` stays put. Reading stops once the value reaches 100000000, so the next step stays below
// about 10^9 and cannot overflow an int.
inline int read_number(const std::string& text, std::size_t& at) {
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000000)
        value = value * 10 + (text[at++] - '0');
    return value;
}

// Each alphabet character adds six bits and a byte is emitted once eight are pending, so "TQ=="
// gives the single byte 'M'. Other characters, '=' padding included, are skipped. Old bits shift
// out of the unsigned accumulator, which does no harm because only the lowest count + 8 bits are
// read.
inline std::vector<std::uint8_t> base64_decode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<std::uint8_t> out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

// The cell of the last cursor move (ESC [ row ; column H) before `before`.
inline void last_cursor_move(const std::string& text, std::size_t before, int& row, int& column) {
    // Walks backwards over every ESC [ before `before`, testing the one at position 0 last; if
    // none matches, row and column keep their values (-1 by default).
    for (std::size_t at = text.rfind("\x1b[", before); at != std::string::npos;
         at = at == 0 ? std::string::npos : text.rfind("\x1b[", at - 1)) {
        std::size_t p = at + 2;
        const int r = read_number(text, p);
        if (p >= text.size() || text[p] != ';') continue;
        ++p;
        const int c = read_number(text, p);
        // The H must come before the image introducer; the escape's 1-based row and column become
        // 0-based.
        if (p < text.size() && text[p] == 'H' && p < before) {
            row = r - 1;
            column = c - 1;
            return;
        }
    }
}

// A sixel image from its DCS introducer at `at`; its end in `end`.
inline DecodedPicture decode_sixel(const std::string& text, std::size_t at, std::size_t& end) {
    DecodedPicture picture;
    picture.kind = DecodedPicture::Kind::sixel;
    // Without a terminator the rest of the text is decoded, end stays npos and the picture is
    // marked incomplete.
    end = text.find("\x1b\\", at);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    // Sixel data starts after the 'q' that ends the DCS parameters; without one the picture is
    // returned empty.
    std::size_t i = text.find('q', at);
    if (i == std::string::npos || i > stop) return picture;
    ++i;
    struct Colour { std::uint8_t r = 0, g = 0, b = 0; };
    // Colour numbers are taken modulo 1024, so any register number indexes this palette.
    std::vector<Colour> palette(1024);
    int colour = 0, x = 0, band = 0;
    // Bit r of (character - 63) paints row band * 6 + r of the current column. Pixels past the
    // declared size are dropped, but x still advances. Characters outside 63 to 126 paint nothing
    // and do not move x.
    auto put = [&](char sixel, int count) {
        if (sixel < 63 || sixel > 126) return;
        for (int k = 0; k < count; ++k, ++x)
            for (int r = 0; r < 6; ++r)
                if (((sixel - 63) >> r) & 1) {
                    const int y = band * 6 + r;
                    if (x < picture.width && y < picture.height) {
                        std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
                        const Colour& c = palette[static_cast<std::size_t>(colour) % palette.size()];
                        p[0] = c.r, p[1] = c.g, p[2] = c.b;
                    }
                }
    };
    while (i < stop) {
        const char c = text[i];
        // Raster attributes: the third and fourth numbers are width and height. A second set
        // clears every pixel painted before it.
        if (c == '"') {
            ++i;
            int values[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                values[k] = read_number(text, i);
                if (i < stop && text[i] == ';') ++i;
            }
            picture.width = values[2];
            picture.height = values[3];
            picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
        } else if (c == '#') {
            ++i;
            colour = read_number(text, i);
            if (i < stop && text[i] == ';') {
                int values[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    ++i;
                    values[k] = read_number(text, i);
                }
                // Only colour system 2, percentages, is kept, scaled to 0 to 255: 50 gives 127.
                // Other systems leave the entry as it was.
                if (values[0] == 2) {
                    Colour& entry = palette[static_cast<std::size_t>(colour) % palette.size()];
                    entry.r = static_cast<std::uint8_t>(values[1] * 255 / 100);
                    entry.g = static_cast<std::uint8_t>(values[2] * 255 / 100);
                    entry.b = static_cast<std::uint8_t>(values[3] * 255 / 100);
                }
            }
        } else if (c == '!') {
            ++i;
            const int count = read_number(text, i);
            // A repeat count applies to the one sixel character that follows.
            if (i < stop) put(text[i++], count);
        } else if (c == '$') {
            x = 0, ++i;
        } else if (c == '-') {
            x = 0, ++band, ++i;
        } else {
            put(c, 1);
            ++i;
        }
    }
    picture.complete = end != std::string::npos && picture.width > 0;
    if (end != std::string::npos) end += 2;
    return picture;
}

// A kitty image from its first sequence at `at` to the one with m=0; its
// end in `end`.
inline DecodedPicture decode_kitty(const std::string& text, std::size_t at, std::size_t& end) {
    DecodedPicture picture;
    picture.kind = DecodedPicture::Kind::kitty;
    std::string payload;
    bool last = false;
    end = at;
    while (!last) {
        // A chunk that is not ESC _ G ends decoding here with the picture incomplete; end points
        // at it, not npos.
        if (text.compare(end, 3, "\x1b_G") != 0) return picture;
        const std::size_t close = text.find("\x1b\\", end);
        if (close == std::string::npos) {
            end = std::string::npos;
            return picture;
        }
        const std::string body = text.substr(end + 3, close - end - 3);
        const std::size_t semicolon = body.find(';');
        const std::string keys = body.substr(0, semicolon);
        // Keys are comma-separated; p = 2 skips the "s=" or "v=" before the number. The chunk
        // marked m=0 is the last one.
        for (std::size_t k = 0; k < keys.size();) {
            std::size_t comma = keys.find(',', k);
            if (comma == std::string::npos) comma = keys.size();
            const std::string pair = keys.substr(k, comma - k);
            std::size_t p = 2;
            if (pair.rfind("s=", 0) == 0) picture.width = read_number(pair, p);
            if (pair.rfind("v=", 0) == 0) picture.height = read_number(pair, p);
            if (pair == "m=0") last = true;
            k = comma + 1;
        }
        // A sequence with no m key is a whole image in one chunk.
        if (keys.find("m=") == std::string::npos) last = true;
        // Chunks may split the base64 text anywhere, so payloads are joined before decoding.
        if (semicolon != std::string::npos) payload += body.substr(semicolon + 1);
        end = close + 2;
    }
    const std::vector<std::uint8_t> packed = base64_decode(payload);
    picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
    uLongf size = picture.rgb.size();
    // uncompress must fill the buffer exactly; a shorter stream, or a zero size, leaves the
    // picture incomplete.
    picture.complete = !picture.rgb.empty() &&
                       uncompress(picture.rgb.data(), &size, packed.data(), packed.size()) == Z_OK &&
                       size == picture.rgb.size();
    return picture;
}

}  // namespace picture_decoding

// Every sixel and kitty image in text from `from` on, in order.
inline std::vector<DecodedPicture> decode_pictures(const std::string& text, std::size_t from = 0) {
    using namespace picture_decoding;
    std::vector<DecodedPicture> pictures;
    std::size_t at = from;
    for (;;) {
        const std::size_t sixel = text.find("\x1bP", at);
        const std::size_t kitty = text.find("\x1b_G", at);
        // The earlier introducer wins. Any DCS is tried as sixel, and one without 'q' yields an
        // empty picture.
        const std::size_t next = std::min(sixel, kitty);
        if (next == std::string::npos) break;
        std::size_t end = std::string::npos;
        DecodedPicture picture = next == sixel ? decode_sixel(text, next, end) : decode_kitty(text, next, end);
        last_cursor_move(text, next, picture.row, picture.column);
        pictures.push_back(std::move(picture));
        // An unterminated image ends the scan, because nothing after it can be placed.
        if (end == std::string::npos) break;
        at = end;
    }
    return pictures;
}

}  // namespace kelvorin::test_support
