// The picture files of --png, --svg, --pdf and --text: their formats and
// names. The writers themselves (libpng, Cairo) live in the platform layer.
#pragma once

#include <string>


namespace kelvorin::plot {

// text: the plot in text cells (braille lines, plain characters).
enum class PictureFormat { png, svg, pdf, text };

// The pattern that asks for standard output.
inline constexpr char kStandardOutputPattern[] = "-";

// The file name for plot number n: every "%d" in the pattern becomes n and
// "%%" becomes "%"; any other character, "%" included, stays as it is.
std::string picture_file_name(const std::string& pattern, int number);

}  // namespace kelvorin::plot
