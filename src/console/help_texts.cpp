/*
 * Holds the fixed help texts as arrays of body lines, wrapped into HelpPage records that show_help
 * draws. Each record points at its lines without copying them, and empty strings become blank
 * rows. The menu is separate from the indexed pages. Letters A to K on the menu select kPages
 * entries 0 to 10 by position, so the menu order and the kPages order must match. Line count sets
 * where a page sits vertically, and the longest line sets the column of a single-column body.
 */
#include "console/help_texts.h"

#include <array>
#include <vector>

#include "expr/builtin_functions.h"

namespace kelvorin::console {
namespace {

// Shared by every page in kPages. Its 39 characters start at column 20 when centred.
constexpr std::string_view kPageFooter = "Press any key to exit from this screen.";

// Entry X opens kPages index X minus 'A'. A new entry must be added at the same position in
// kPages, and kHelpPageCount must be raised to match.
constexpr std::string_view kMenuBody[] = {
    "A. Introduction to Kelvorin",
    "B. Summary of features",
    "C. Introductory example",
    "D. Command editor",
    "E. Entering functions",
    "F. Constants and numbers",
    "G. Arithmatic expressions and operators",
    "H. Built-in library functions",
    "I. Commands",
    "J. Parameter values",
    "K. Exploring a plot",
};

// Blank strings count toward the 14 lines that fix the top row at 5. Indented example lines keep
// their indent because the whole block starts at the column its longest line gives.
constexpr std::string_view kIntroduction[] = {
    "Kelvorin plots mathematical functions that you type in ordinary",
    "algebraic notation, and can print the plots on a LaserJet printer.",
    "",
    "The screen has three sections.  The line at the top lists the function",
    "keys.  The lines at the bottom show messages from Kelvorin.  The large",
    "area in the middle is where you type functions and commands.",
    "",
    "For example, type these two commands, pressing Enter after each one:",
    "",
    "     Y = SIN(X)",
    "     DOMAIN -2*PI,2*PI",
    "",
    "Then press F1 to see the plot.  Press any key to return from the plot",
    "to the command screen.",
};

// 13 lines give top 6: title at row 3, body rows 6-18, footer at row 20.
constexpr std::string_view kFeatures[] = {
    "*  Cartesian, parametric, polar and parametric polar functions.",
    "*  Up to four functions plotted together, each in its own colour.",
    "*  Measured X,Y data read from a file and plotted.  Numbers apart",
    "   by blanks pair up in turn; in comma- or semicolon-separated",
    "   columns, X and Y are the first two numbers of each line.",
    "*  46 built-in library functions, including Bessel and gamma.",
    "*  Ten parameters, P0 to P9, usable in every expression.",
    "*  Axis ranges and tick marks chosen automatically.",
    "*  Optional grid, axis labels, origin axes and plot title.",
    "*  Plots printed on HP LaserJet printers at 150 or 300 dpi.",
    "*  A full-screen editor that keeps the commands you entered.",
    "*  Command files run with DO, and functions written with SAVE.",
    "*  Fourteen built-in examples, run one by one with F5.",
};

// 17 lines give top 4: title at row 1, body rows 4-20, footer at row 23.
constexpr std::string_view kIntroductoryExample[] = {
    "Press F5 to run the built-in examples one after the other.  Each",
    "example types its commands into the editor and plots the result.",
    "",
    "To plot a sine series with a grid and a title, enter:",
    "",
    "     TITLE Example plot of sine series",
    "     Y=SIN(X)+SIN(3*X)/3",
    "     DOMAIN -2*PI,2*PI",
    "     GRID ON",
    "",
    "and press F1.  To plot a polar function, press F4 to reset, then enter:",
    "",
    "     TITLE Log spiral",
    "     R=LOG(A)",
    "     DOMAIN 1,6*PI",
    "",
    "and press F1 again.",
};

// 20 lines give top 2. The title row, -1, is clamped to 0. The footer row, 24, is the last screen
// row, so any further line here would push the footer against the clamp at 24.
constexpr std::string_view kEditor[] = {
    "Commands are typed into the editor in the middle of the screen.",
    "Pressing Enter runs the line under the cursor, so you can move back",
    "to an earlier command, change it and press Enter to run it again.",
    "The editor keeps your last 70 lines.",
    "",
    "Home          Move the cursor to the start of the line.",
    "End           Move the cursor to the end of the line.",
    "Delete        Delete the character under the cursor.",
    "Page Up       Move up one screen of commands.",
    "Page Down     Move down one screen of commands.",
    "Insert        Switch between insert and overtype mode.",
    "Enter         Run the command under the cursor.",
    "Backspace     Delete the character left of the cursor.",
    "Control-U     Delete from the start of the line to the cursor.",
    "Control-D     Delete the whole line.",
    "",
    "The arrow keys move the cursor; Up and Down scroll through the",
    "commands entered earlier.  Tab moves to the next multiple of four.",
    "A line holds at most 76 characters.",
    "",
};

// 16 lines give top 4: body rows 4-19, footer at row 21.
constexpr std::string_view kFunctions[] = {
    "Kelvorin plots four kinds of functions:",
    "",
    "Cartesian functions    Y=f(X)",
    "     Y is a function of X, for example  Y=X^2-3*X.",
    "",
    "Parametric cartesian functions    Y=f(T)  X=f(T)",
    "     Both X and Y are functions of the parameter T.",
    "",
    "Polar functions    R=f(A)",
    "     The radius R is a function of the angle A in radians.",
    "",
    "Parametric polar functions    R=f(T)   A=f(T)",
    "     Both the radius and the angle are functions of T.",
    "",
    "Up to four functions of one kind can be plotted together: number",
    "them Y1 to Y4 (or R1 to R4, X1 to X4, A1 to A4).",
};

// 12 lines give top 6: title at row 3, body rows 6-17, footer at row 19.
constexpr std::string_view kNumbers[] = {
    "Numbers can be written in any of these forms:",
    "",
    "     1     0     1.5     .0003     2.5E-3",
    "",
    "The exponent form is n.nnnEppp: the number n.nnn times 10 raised",
    "to the power ppp.  All numbers are floating point numbers, so",
    "1/3 is .3333333 and not 0.",
    "",
    "Two symbolic constants can be used in any expression:",
    "",
    "     PI    3.14159265358979...",
    "     E     2.71828182845904...",
};

// 17 lines, laid out like the introductory example: body rows 4-20.
constexpr std::string_view kOperators[] = {
    "Expressions are written as in ordinary algebra.  The operators are:",
    "",
    "     +          Addition",
    "     -          Subtraction and negation",
    "     *          Multiplication",
    "     /          Division",
    "     ^ or **    Raising to a power",
    "     ( )        Grouping",
    "",
    "Powers are computed first, then multiplication and division, then",
    "addition and subtraction.  Powers group from right to left, so",
    "2^3^2 is 2^9 = 512; the other operators group from left to right.",
    "A minus sign in front of a number, a name or a parenthesis belongs",
    "to it before any power is taken: -2^2 is 4, and -(2^2) is -4.",
    "Use parentheses to change the order:",
    "",
    "     2+3*4 is 14, but (2+3)*4 is 20.",
};

// Page H lists the library functions from the expression language's own table.
const std::vector<std::string_view> kLibrary = expr::builtin_help_lines();


// Drawn in two columns. The first 16 lines go at column 0 and the other 15 at column 39.
// Right-hand lines are drawn later, so a left-hand line longer than 39 characters loses its tail
// wherever a right-hand line shares its row. Text past column 79 is dropped.
constexpr std::string_view kCommands[] = {
    "AXES {ON | OFF}",
    "CALCULATE cexpr",
    "CAXES cexpr -- Axes color.",
    "CFn cexpr -- Color for function n.",
    "CGRID cexpr -- Grid color.",
    "COMMONSCALE {ON | OFF}",
    "CTITLE cexpr -- Title color.",
    "DATA filename -- Read data from file.",
    "DISPLAY string",
    "DO filename -- Execute command file.",
    "DOMAIN cexpr1,cexpr2",
    "EXIT -- Stop Kelvorin.",
    "GRID {ON | OFF}",
    "HELP -- Display help text.",
    "LABEL {ON | OFF}",
    "LEGEND {ON | OFF} -- Name the curves.",
    "LIST {ON | OFF}",
    "NUMPOINTS cexpr",
    "ORIGIN {ON | OFF}",
    "Pn cexpr -- Value for parameter n",
    "PAUSE [cexpr] -- Delay execution",
    "PDEVICE device -- Printer device name.",
    "PLOT [cexpr] -- Display plot",
    "PRINT {ON | OFF} -- Enable printer.",
    "RESET -- Reset all parameters.",
    "SAVE filename -- Write function to file.",
    "TITLE string -- Define a plot title.",
    "WAXES cexpr -- Width of axis lines.",
    "WFn cexpr -- Width of function lines.",
    "WGRID cexpr -- Width of grid lines.",
    "YRANGE [ymin,ymax] -- Fixed Y range.",
};

// 14 lines, placed like the introduction: body rows 5-18.
constexpr std::string_view kParameters[] = {
    "The ten parameters P0 to P9 can be used in any function or",
    "expression, like the constants PI and E.  Give a parameter its",
    "value with a command such as",
    "",
    "     P0 0.67",
    "",
    "For example, to compare damped oscillations of different rates:",
    "",
    "     P0 0.2",
    "     Y=EXP(-P0*X)*COS(X)",
    "",
    "Then plot, change P0 and plot again.  A parameter keeps its value",
    "while a plot is drawn; using a parameter that has no value yet",
    "gives an error message.",
};

// 18 lines give top 3: title at row 0, body rows 3-20, footer at row 23.
constexpr std::string_view kExploring[] = {
    "While a plot is shown after F1 or PLOT, these keys explore it:",
    "",
    "Arrows        Pan by a tenth of the visible range.",
    "+ or =, -     Zoom in or out by 2 about the centre.",
    "x X, y Y      Zoom the X or the Y axis alone in or out.",
    "0             Go back to the view the plot started with.",
    "t             Trace the first curve: a marker and its values.",
    "Left, Right   Step the trace to the previous or next point.",
    "Tab, 1 to 4   Trace another curve.",
    "r, m, i       Next root, minimum or maximum, or intersection.",
    "p             Pick the next parameter the functions use.",
    "] [ and } {   Raise or lower it by a step, or by ten steps.",
    "?             Show these keys on one line.",
    "Enter         Keep the view as DOMAIN, YRANGE and Pn commands.",
    "Escape        End the trace, or leave and keep nothing.",
    "",
    "Any other key leaves the plot as before.  YRANGE ymin,ymax fixes",
    "the Y axis; YRANGE alone fits it to the data again.",
};

// The menu has no two_columns flag. Its 11 lines give top 7: title at row 4, body rows 7-17, and
// the 52-character footer from column 13 at row 20.
const HelpPage kMenu{"Help Menu", kMenuBody, "Press letter to select item.  ESC=Return to Kelvorin"};

const std::array<HelpPage, kHelpPageCount> kPages = {{
    {"Introduction to Kelvorin", kIntroduction, kPageFooter},
    {"Summary of Kelvorin Features", kFeatures, kPageFooter},
    {"Introductory Example", kIntroductoryExample, kPageFooter},
    {"Command Editor", kEditor, kPageFooter},
    {"Entering Functions to be Plotted", kFunctions, kPageFooter},
    {"Entering Numbers and Constants", kNumbers, kPageFooter},
    {"Expressions and Arithmetic Operators", kOperators, kPageFooter},
    {"Built-in Library Functions", kLibrary, kPageFooter, true},
    {"Kelvorin Commands", kCommands, kPageFooter, true},
    {"Parameter Values in Expressions", kParameters, kPageFooter},
    {"Exploring a Plot", kExploring, kPageFooter},
}};

}  // namespace

// Returns a reference to static storage, so the same record is returned on every call.
const HelpPage& help_menu() { return kMenu; }

// std::array::at throws std::out_of_range outside 0-10. show_help only passes indexes in that
// range.
const HelpPage& help_page(int index) { return kPages.at(static_cast<std::size_t>(index)); }

// A view into kLibrary, not a copy, over the same lines that page H shows.
std::span<const std::string_view> library_function_help() { return kLibrary; }

}  // namespace kelvorin::console
