/*
 * Tests the console's line editor through ConsoleFixture: each test queues key codes on the
 * scripted keyboard, calls read() to run read_command_line, then checks the editor's text, cursor
 * and line count, the bell count and the virtual screen. A read ends with 0 and the line when
 * Enter runs a command, with the key's code for function keys and Escape, and with kKeyClosed once
 * the queued keys run out, which is how the single-line cases finish. keys() builds the key lists
 * from mixed codes and strings, and enter_commands fills the editor with numbered lines for the
 * scrolling, paging and line-reuse tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console_fixture.h"

namespace kelvorin::test {
namespace {

using Step = std::variant<int, std::string>;

// Flattens key codes and strings into one code list, each string character becoming its own code;
// characters are read as unsigned char so a byte above 127 gives 128..255, not a negative code.
// For example {"ab", kKeyLeft} gives {'a', 'b', kKeyLeft}.
std::vector<int> keys(std::initializer_list<Step> steps) {
    std::vector<int> codes;
    for (const Step& step : steps) {
        if (const int* code = std::get_if<int>(&step)) {
            codes.push_back(*code);
        } else {
            for (unsigned char c : std::get<std::string>(step)) codes.push_back(c);
        }
    }
    return codes;
}

// One editing case: the keys to feed, then the text, cursor column and number of beeps expected
// once every key is used.
struct EditCase {
    const char* name;
    std::vector<int> codes;
    std::string text;
    int column;
    int beeps;
};

// 74 and 76 characters sit just below and exactly at the line's length limit, which the cases show
// is 76 columns.
const std::string k74(74, 'a');
const std::string k76(76, 'a');

TEST(CommandEditor, EditingKeysOnOneLine) {
    // Tab stops fall on multiples of four: after "a" the cursor is at 1, so two tabs go to 4 then
    // 8; from 74 a tab reaches 76 and the next beeps. The cursor can stand past the text, so
    // backspace from column 4 after "ab" only moves to 3, and trailing spaces are not kept as
    // text.
    const std::vector<EditCase> cases = {
        {"typing", keys({"abc"}), "abc", 3, 0},
        {"insert in the middle", keys({"abc", kKeyLeft, kKeyLeft, "X"}), "aXbc", 2, 0},
        {"overtype replaces", keys({"abc", kKeyHome, kKeyInsert, "XY"}), "XYc", 2, 0},
        {"backspace in the middle", keys({"abc", kKeyLeft, kKeyBackspace}), "ac", 1, 0},
        {"backspace at column 0 beeps", keys({kKeyBackspace}), "", 0, 1},
        {"backspace past the end", keys({"ab", kKeyTab, kKeyBackspace}), "ab", 3, 0},
        {"tab stops every four", keys({"a", kKeyTab, kKeyTab}), "a", 8, 0},
        {"tab from 74 to 76, then beeps", keys({k74, kKeyTab, kKeyTab}), k74, 76, 1},
        {"76 characters fill a line", keys({k76, "b"}), k76, 76, 1},
        {"insert into a full line beeps", keys({k76, kKeyHome, "b"}), k76, 0, 1},
        {"overtype still replaces in a full line", keys({k76, kKeyHome, kKeyInsert, "b"}),
         std::string("b").append(75, 'a'), 1, 0},
        {"delete under the cursor", keys({"abcd", kKeyHome, kKeyDelete}), "bcd", 0, 0},
        {"delete past the end does nothing", keys({"ab", kKeyDelete}), "ab", 2, 0},
        {"ctrl-d blanks the line", keys({"abc", kKeyLeft, kKeyCtrlD}), "", 0, 0},
        {"ctrl-u cuts up to the cursor", keys({"abcdef", kKeyLeft, kKeyLeft, kKeyCtrlU}), "ef", 0, 0},
        {"ctrl-u at column 0 does nothing", keys({"abc", kKeyHome, kKeyCtrlU}), "abc", 0, 0},
        {"end goes past the last character", keys({"abc  ", kKeyHome, kKeyEnd}), "abc", 3, 0},
        {"left stops at 0", keys({kKeyLeft, kKeyLeft}), "", 0, 0},
        {"right stops at 76", keys({k74, kKeyRight, kKeyRight, kKeyRight}), k74, 76, 0},
        {"unknown keys beep and do nothing", keys({"a", kKeyUnknown, 255, 7}), "a", 1, 3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so the bell count, screen and editor start clean every
        // time.
        ConsoleFixture f;
        f.keyboard.keys.assign(c.codes.begin(), c.codes.end());
        std::string line;
        // No Enter is queued, so the read only ends when the keys run out.
        EXPECT_EQ(f.read(line), kKeyClosed);
        EXPECT_EQ(f.console.editor().current_text(), c.text);
        EXPECT_EQ(f.console.editor().cursor_col(), c.column);
        EXPECT_EQ(f.bell.count, c.beeps);
        // The screen shows the same line and the cursor where the editor has it.
        EXPECT_EQ(f.editor_row(0), c.text);
        // Editor row 0 is screen row 3 and editor column c is screen column 1 + c, one to the
        // right of the frame.
        EXPECT_EQ(f.screen.cursor_row(), 3);
        EXPECT_EQ(f.screen.cursor_column(), 1 + c.column);
        EXPECT_EQ(f.screen.cell(3, 1).attribute, 7);
    }
}

TEST(CommandEditor, EnterRunsTheLineUnderTheCursor) {
    ConsoleFixture f;
    std::string line;
    f.keyboard.keys.assign({'A', kKeyEnter});
    ASSERT_EQ(f.read(line), 0);
    EXPECT_EQ(line, "A");
    // Enter runs the line and moves the cursor to a new blank line below it.
    EXPECT_EQ(f.console.editor().cursor_row(), 1);
    f.keyboard.keys = {'B', kKeyEnter, 'C', kKeyEnter};
    ASSERT_EQ(f.read(line), 0);
    ASSERT_EQ(f.read(line), 0);
    // Back on the first command, the cursor mid-line: Enter runs it and goes
    // to the start of the next line, which is not a new one.
    f.keyboard.keys = {kKeyUp, kKeyUp, kKeyUp, kKeyRight, kKeyEnter};
    ASSERT_EQ(f.read(line), 0);
    EXPECT_EQ(line, "A");
    EXPECT_EQ(f.console.editor().cursor_row(), 1);
    EXPECT_EQ(f.console.editor().cursor_col(), 0);
    EXPECT_EQ(f.console.editor().current_text(), "B");
    // Still four lines (A, B, C and the blank one): Enter on an old line only moves down, it adds
    // none.
    EXPECT_EQ(f.console.editor().lines_allocated(), 4);
}

// Enter on an empty last line returns nothing, so the read goes on until the keys run out and the
// line argument is left as it was.
TEST(CommandEditor, EnterOnTheBlankLastLineRunsNothing) {
    ConsoleFixture f;
    std::string line = "untouched";
    f.keyboard.keys = {kKeyEnter, kKeyEnter};
    EXPECT_EQ(f.read(line), kKeyClosed);
    EXPECT_EQ(line, "untouched");
    EXPECT_EQ(f.console.editor().cursor_row(), 0);
    EXPECT_EQ(f.console.editor().lines_allocated(), 1);
}

TEST(CommandEditor, FunctionKeysComeBackAsEvents) {
    ConsoleFixture f;
    std::string line;
    f.keyboard.keys = {'x', kKeyF1, kKeyEscape, kKeyF12};
    // Each function key or Escape ends a read by itself; the typed 'x' stays in the editor, never
    // handed back as a command.
    EXPECT_EQ(f.read(line), kKeyF1);
    EXPECT_EQ(f.read(line), kKeyEscape);
    EXPECT_EQ(f.read(line), kKeyF12);
    EXPECT_EQ(f.console.editor().current_text(), "x");
}

TEST(CommandEditor, InsertKeyTogglesModeWithAMessage) {
    ConsoleFixture f;
    EXPECT_FALSE(f.console.editor().overtype());
    std::string line;
    f.keyboard.keys = {kKeyInsert};
    f.read(line);
    EXPECT_TRUE(f.console.editor().overtype());
    // Row 21 is the first message line below the editor.
    EXPECT_EQ(f.row(21).substr(1, 13), "Overtype mode");
    f.keyboard.keys = {kKeyInsert};
    f.read(line);
    // The three trailing spaces check that the longer "Overtype mode" text does not show through
    // the new message.
    EXPECT_EQ(f.row(21).substr(1, 14), "Insert mode   ");
}

// Enters count lines named L1, L2 and so on, each typed then run with Enter; numbering starts at 1
// on every call, so a second call repeats names.
void enter_commands(ConsoleFixture& f, int count) {
    std::string line;
    for (int i = 1; i <= count; ++i) {
        // Appended, here and above: GCC 12 at -O3 gives a false -Wrestrict
        // for a literal added in front of a temporary string.
        f.keyboard.type(std::string("L").append(std::to_string(i)));
        f.keyboard.press({kKeyEnter});
        ASSERT_EQ(f.read(line), 0);
    }
}

TEST(CommandEditor, ScrollingKeepsTheCursorInsideTheWindow) {
    ConsoleFixture f;
    enter_commands(f, 20);
    // Twenty commands plus the blank line make 21 lines but the window shows 17 rows (0..16): L5
    // to L20 fill rows 0..15 and the blank line is on row 16.
    EXPECT_EQ(f.console.editor().cursor_row(), 16);
    EXPECT_EQ(f.editor_row(15), "L20");
    EXPECT_EQ(f.editor_row(0), "L5");
    std::string line;
    // Sixteen Ups take the cursor from row 16 to row 0; the seventeenth scrolls the window down
    // one line, so L4 comes into view on row 0.
    for (int i = 0; i < 17; ++i) f.keyboard.press({kKeyUp});
    f.read(line);
    EXPECT_EQ(f.console.editor().cursor_row(), 0);
    EXPECT_EQ(f.editor_row(0), "L4");
    EXPECT_EQ(f.editor_row(1), "L5");
    EXPECT_EQ(f.editor_row(16), "L20");
    // Page Up stops at the first line and puts the cursor at column 0.
    f.keyboard.press({kKeyRight, kKeyPageUp});
    f.read(line);
    EXPECT_EQ(f.console.editor().current_text(), "L1");
    EXPECT_EQ(f.editor_row(0), "L1");
    EXPECT_EQ(f.console.editor().cursor_col(), 0);
    // Page Down never makes new lines.
    f.keyboard.press({kKeyPageDown, kKeyPageDown, kKeyPageDown});
    f.read(line);
    EXPECT_EQ(f.console.editor().current_text(), "");
    EXPECT_EQ(f.console.editor().lines_allocated(), 21);
    // Down on the blank last line does nothing.
    f.keyboard.press({kKeyDown});
    f.read(line);
    EXPECT_EQ(f.console.editor().lines_allocated(), 21);
}

// The cursor starts on the blank tenth line; one Page Up reaches L1 and row 0.
TEST(CommandEditor, PageUpFromTheTenthLineStopsAtTheFirst) {
    ConsoleFixture f;
    enter_commands(f, 9);
    std::string line;
    f.keyboard.press({kKeyPageUp});
    f.read(line);
    EXPECT_EQ(f.console.editor().current_text(), "L1");
    EXPECT_EQ(f.console.editor().cursor_row(), 0);
}

TEST(CommandEditor, TheSeventyFirstLineReusesTheOldest) {
    ConsoleFixture f;
    // 69 commands plus the blank line below make 70 lines.
    enter_commands(f, 69);
    EXPECT_EQ(f.console.editor().lines_allocated(), 70);
    EXPECT_EQ(f.console.editor().line_text(0), "L1");
    enter_commands(f, 1);  // a 71st line is needed below this one
    // The line count stays at 70: the new blank line takes the place of the oldest line, so the
    // first L1 is gone and index 0 now holds L2.
    EXPECT_EQ(f.console.editor().lines_allocated(), 70);
    std::string line;
    // Six Page Ups are enough to get from the last of 70 lines to index 0.
    for (int i = 0; i < 6; ++i) f.keyboard.press({kKeyPageUp});
    f.read(line);
    EXPECT_EQ(f.console.editor().current_index(), 0);
    EXPECT_EQ(f.console.editor().current_text(), "L2");
}

TEST(CommandEditor, AppendLineEchoesAndLeavesTheCursorOnANewBlankLine) {
    ConsoleFixture f;
    f.console.append_line("DOMAIN 0,1");
    EXPECT_EQ(f.editor_row(0), "DOMAIN 0,1");
    EXPECT_EQ(f.console.editor().cursor_row(), 1);
    EXPECT_EQ(f.console.editor().current_text(), "");

    // Text typed on the last line stays; the echo goes below it.
    std::string line;
    f.keyboard.type("abc");
    f.read(line);
    // A 90-character echo; editor_row reads columns 1 to 77, so the check covers only those.
    f.console.append_line(std::string(90, 'z'));
    EXPECT_EQ(f.editor_row(1), "abc");
    EXPECT_EQ(f.editor_row(2), std::string(77, 'z'));
    EXPECT_EQ(f.console.editor().cursor_row(), 3);
    EXPECT_EQ(f.console.editor().cursor_col(), 0);
    // Four lines: the echo "DOMAIN 0,1", the typed "abc", the long echo and the new blank line.
    EXPECT_EQ(f.console.editor().lines_allocated(), 4);
}

TEST(CommandEditor, AppendLineScrollsAtTheBottom) {
    ConsoleFixture f;
    enter_commands(f, 16);
    f.console.append_line("ECHO");
    // The blank line on the bottom row takes the echo and a new blank line follows it, so the
    // window scrolls up one: ECHO on row 15 and L16 on row 14.
    EXPECT_EQ(f.editor_row(15), "ECHO");
    EXPECT_EQ(f.editor_row(14), "L16");
    EXPECT_EQ(f.console.editor().cursor_row(), 16);
}

TEST(CommandEditor, ClearAndRedraw) {
    ConsoleFixture f;
    enter_commands(f, 3);
    // Writes over the editor window directly on the screen, so the checks after redraw_console
    // show the editor repaints its lines from what it holds.
    f.screen.scroll_window_up(3, 19, 1, 78, 0, 7);
    f.console.redraw_console();
    EXPECT_EQ(f.editor_row(0), "L1");
    EXPECT_EQ(f.editor_row(2), "L3");
    // Screen row 6 is editor row 3, the blank line after L1 to L3.
    EXPECT_EQ(f.screen.cursor_row(), 6);
    f.console.clear_editor();
    EXPECT_EQ(f.editor_row(0), "");
    EXPECT_EQ(f.console.editor().lines_allocated(), 1);
    EXPECT_EQ(f.console.editor().cursor_row(), 0);
}

}  // namespace
}  // namespace kelvorin::test
