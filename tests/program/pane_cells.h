// The cells of a `capture-pane -p -e` text: each character with the SGR
// code of its foreground (39 for the default; 1000 + n for a 256-colour
// code n outside the basic 16), row by row.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace kelvorin::test_support {

struct PaneCell {
    char32_t character = U' ';
    int sgr = 39;
};
using PaneCells = std::vector<std::vector<PaneCell>>;

inline PaneCells parse_pane_cells(const std::string& text) {
    PaneCells screen(1);
    int sgr = 39;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') {
                std::vector<int> codes;
                for (std::size_t p = i + 2; p <= end; ++p) {
                    int v = 0;
                    while (p < end && std::isdigit(static_cast<unsigned char>(text[p]))) v = v * 10 + (text[p++] - '0');
                    codes.push_back(v);
                }
                for (std::size_t k = 0; k < codes.size(); ++k) {
                    const int v = codes[k];
                    if (v == 0 || v == 39) sgr = 39;
                    else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) sgr = v;
                    else if ((v == 38 || v == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                        // A 256-colour code outside the 16 becomes 1000 + n, so
                        // tests can tell it from every basic colour.
                        const int n = codes[k + 2];
                        if (v == 38) sgr = n < 8 ? 30 + n : n < 16 ? 90 + n - 8 : 1000 + n;
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        if (c == '\n') {
            screen.emplace_back();
            ++i;
            continue;
        }
        char32_t code = c;
        int length = 1;
        if (c >= 0xF0) code = c & 0x07, length = 4;
        else if (c >= 0xE0) code = c & 0x0F, length = 3;
        else if (c >= 0xC0) code = c & 0x1F, length = 2;
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        screen.back().push_back({code, sgr});
        i += static_cast<std::size_t>(length);
    }
    return screen;
}

// The characters of one row from column `from` on (ASCII kept, others '.').
inline std::string pane_row_text(const PaneCells& screen, std::size_t row, std::size_t from = 0) {
    std::string text;
    if (row >= screen.size()) return text;
    for (std::size_t c = from; c < screen[row].size(); ++c)
        text += screen[row][c].character < 128 ? static_cast<char>(screen[row][c].character) : '.';
    return text;
}

}  // namespace kelvorin::test_support
