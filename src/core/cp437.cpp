/*
 * Converts between single-byte cell codes and Unicode characters through two fixed tables, one for
 * codes 0-31 and one for codes 128-255. Printable ASCII maps to itself, and 127 has its own case.
 * unicode_to_cp437 searches only printable ASCII and the upper table, so a character from the low
 * table or 127's picture never maps back to a code.
 */
#include "core/cp437.h"

#include <array>

namespace kelvorin::console {
namespace {

// Glyphs for codes 0-31, indexed by the code itself.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Glyphs for codes 128-255, indexed by the code minus 128, so these 128 entries cover the whole
// upper half.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
    // Codes 0-31 index the low table directly: 9 reads kLowGlyphs[9].
    if (code < 32) return kLowGlyphs[code];
    // 127 is tested before the ASCII pass-through below, because it is under 128 yet is drawn as a
    // picture.
    if (code == 127) return U'\u2302';
    if (code < 128) return static_cast<char32_t>(code);
    // Only 128-255 reach here: 130 reads kHighGlyphs[2].
    return kHighGlyphs[code - 128];
}

int unicode_to_cp437(char32_t character) {
    // Printable ASCII 32-126 maps to itself; the low table is never searched, so typing one of its
    // glyphs gives -1.
    if (character >= 32 && character < 127) return static_cast<int>(character);
    for (std::size_t i = 0; i < kHighGlyphs.size(); ++i) {
        // The first match wins, giving the lowest code that holds the character.
        if (kHighGlyphs[i] == character) return static_cast<int>(i + 128);
    }
    // The int return type is what lets -1 sit outside every byte value.
    return -1;
}

}  // namespace kelvorin::console
