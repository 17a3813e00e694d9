// The fixed texts of the help screens: the menu page and the ten pages A-J.
// Line 0 of a page is its title, the last its footer, the rest its body
// (a body line may be empty). Pages H and I are laid out in two columns.
#pragma once

#include <span>
#include <string_view>

namespace kelvorin::console {

inline constexpr int kHelpPageCount = 11;

struct HelpPage {
    std::string_view title;
    std::span<const std::string_view> body;
    std::string_view footer;
    bool two_columns = false;
};

const HelpPage& help_menu();
// Page A is 0, J is 9.
const HelpPage& help_page(int index);
// The 44 lines of page H, one per library function.
std::span<const std::string_view> library_function_help();

}  // namespace kelvorin::console
