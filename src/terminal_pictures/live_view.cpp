/*
 * Chooses where a live plot fits beside or below the console grid and draws it there. refresh
 * reads the terminal's size in cells and the cell pixel ratio, then chooses an area. It redraws
 * only when the plot's signature, the area or the repaint count changed since the last draw.
 * compose builds one text that saves the cursor and attributes, removes earlier kitty placements
 * and blanks the area. It then writes the rendered plot or a centred message and restores the
 * cursor.
 */
#include "terminal_pictures/live_view.h"

#include <algorithm>

#include "terminal_pictures/tmux_passthrough.h"
#include "terminal/tty_output.h"

namespace kelvorin::terminal_pictures {
namespace {

// The width of the largest 4:3 picture that fits columns x rows cells,
// in units of a cell's height.
double fitted_width(int columns, int rows, double cell_aspect) {
    // columns * cell_aspect is the width in cell heights, and rows * 4/3 is what a 4:3 picture of
    // that height needs. With 40 columns, aspect 0.5 and 30 rows, this gives min(20, 40) = 20.
    return std::min(columns * cell_aspect, rows * 4.0 / 3.0);
}

bool same_area(const std::optional<CellArea>& a, const CellArea& b) {
    return a && a->top == b.top && a->left == b.left && a->columns == b.columns && a->rows == b.rows;
}

}  // namespace

std::optional<CellArea> choose_live_area(int columns, int rows, double cell_aspect) {
    // A non-positive aspect falls back to 0.5, a cell twice as tall as wide.
    if (cell_aspect <= 0) cell_aspect = 0.5;
    std::optional<CellArea> right, below;
    const int spare_columns = columns - console::kScreenColumns;
    if (spare_columns >= kLiveMinColumns && rows >= console::kScreenRows) {
        // One blank column between the console's frame and the picture.
        const int gap = spare_columns > kLiveMinColumns ? 1 : 0;
        right = CellArea{0, console::kScreenColumns + gap, spare_columns - gap, rows};
    }
    if (rows - console::kScreenRows >= kLiveMinRows && columns >= console::kScreenColumns)
        below = CellArea{console::kScreenRows, 0, columns, rows - console::kScreenRows};
    // When both fit, the area where the picture can be wider wins, and the right wins a tie.
    if (right && below)
        return fitted_width(right->columns, right->rows, cell_aspect) >=
                       fitted_width(below->columns, below->rows, cell_aspect)
                   ? right
                   : below;
    return right ? right : below;
}

LiveView::LiveView(LiveTerminal terminal, TerminalPresenter& presenter, const PlotSettings& settings,
                   const PointBuffer& points, plot::LivePlot::FontFinder find_font)
    : terminal_(std::move(terminal)),
      presenter_(presenter),
      settings_(settings),
      points_(points),
      plot_(std::move(find_font)) {}

void LiveView::refresh() {
    if (terminal_.console_shown && !terminal_.console_shown()) return;
    int columns = 0, rows = 0;
    terminal_.cell_size(columns, rows);
    // Nothing is asked of the terminal, nor written, without room.
    if (columns - console::kScreenColumns < kLiveMinColumns && rows - console::kScreenRows < kLiveMinRows) {
        // Forgetting the area makes the next area that fits differ, so the picture is then drawn
        // again.
        area_.reset();
        return;
    }
    int cell_width = 0, cell_height = 0;
    presenter_.cell_pixels(cell_width, cell_height);
    const std::optional<CellArea> area =
        choose_live_area(columns, rows, static_cast<double>(cell_width) / static_cast<double>(cell_height));
    if (!area) {
        area_.reset();
        return;
    }
    // A pending full repaint clears the screen: it must happen before the area is drawn.
    if (terminal_.present) terminal_.present();
    // Without a repaint counter the count stays 0, so only the signature and the area decide.
    const unsigned long repaints = terminal_.repaint_count ? terminal_.repaint_count() : 0;
    plot::LiveSignature signature = plot::live_signature(settings_, points_);
    const bool changed = signature != signature_;
    if (!changed && same_area(area_, *area) && repaints == repaints_) return;
    if (changed) {
        // Only a changed signature draws the plot again; a new area or a repaint recomposes the
        // existing drawing.
        plot_drawn_ = plot_.draw(settings_, points_, presenter_.wants_classic());
        signature_ = std::move(signature);
    }
    written_ = compose(*area, rows);
    terminal_.write(written_);
    area_ = area;
    repaints_ = repaints;
    ++draws_;
}

std::string LiveView::compose(const CellArea& whole, int terminal_rows) {
    const TerminalGraphics& graphics = presenter_.graphics();
    const bool images = graphics.mode != PictureMode::TextCells;
    CellArea area = whole;
    // An image reaching the last row would scroll the screen: that row stays free.
    if (images && area.top + area.rows >= terminal_rows && area.rows > 1) area.rows = terminal_rows - 1 - area.top;
    // Cursor and colours saved, so that curses finds them as it left them.
    std::string text = "\x1b" "7\x1b[0m";
    if (graphics.mode == PictureMode::Kitty) {
        // The earlier picture's placements go first.
        const std::string remove = "\x1b_Ga=d\x1b\\";
        text += graphics.through_tmux ? wrap_for_tmux(remove) : remove;
    }
    // A drawn plot in text cells fills the area itself; images or a message may leave cells
    // uncovered, so the area is erased first.
    const bool text_cells_cover_all = plot_drawn_ && !images;
    // ESC [ n X erases n cells from the cursor without moving it, for every row of the whole area,
    // including a row kept free for images.
    if (!text_cells_cover_all) {
        for (int row = whole.top; row < whole.top + whole.rows; ++row)
            text += terminal::cursor_to(row, whole.left) + "\x1b[" + std::to_string(whole.columns) + 'X';
    }
    if (plot_drawn_) {
        text += presenter_.render_plot(plot_.recorder(), area);
    } else {
        const std::vector<std::string>& lines = plot_.message();
        // Vertical centring: 3 lines in 10 rows start 3 rows down, and more lines than rows start
        // at the top and are cut.
        const int first = whole.top + std::max(0, (whole.rows - static_cast<int>(lines.size())) / 2);
        for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < whole.rows; ++i) {
            std::string line = lines[i].substr(0, static_cast<std::size_t>(whole.columns));
            for (char& c : line)
                if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
            const int left = whole.left + (whole.columns - static_cast<int>(line.size())) / 2;
            text += terminal::cursor_to(first + static_cast<int>(i), left) + line;
        }
    }
    // Resets the attributes, and ESC 8 restores the cursor and attributes saved at the start.
    text += "\x1b[0m\x1b" "8";
    return text;
}

}  // namespace kelvorin::terminal_pictures
