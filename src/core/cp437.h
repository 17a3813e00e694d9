// Code page 437, the character set of the console's cells and of text drawn in cells.
//
// cp437_to_unicode gives the glyph a cell code is drawn as (control codes
// 1-31 and 127 as their CP437 pictures, 0 as a space); unicode_to_cp437 gives
// the cell code of a typed character, or -1 when the code page has none.
#pragma once

#include <cstdint>

namespace kelvorin::console {

char32_t cp437_to_unicode(std::uint8_t code);
int unicode_to_cp437(char32_t character);

}  // namespace kelvorin::console
