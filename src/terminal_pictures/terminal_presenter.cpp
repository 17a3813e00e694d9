/*
 * Shows plots and RGB pictures over the whole terminal, in place of the console, and keeps what it
 * shows so that redraw and status changes can repeat it. graphics() is worked out on the first
 * call, from tmux, a query of the tty and chafa's reading of the environment, and is kept for
 * later calls. show_plot and show_picture hand the console over once through leave_for_picture,
 * then draw: render_plot lays a plot out as text cells, as the classic screen's image, or as a
 * smooth rendering at the exact pixel size of its cells, while render_image fits a fixed picture
 * keeping its shape. end_picture hands the terminal back.
 */
#include "terminal_pictures/terminal_presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <chafa.h>

#include "terminal/terminfo_text.h"
#include "terminal_pictures/text_cell_writer.h"
#include "terminal/tty_output.h"
#include "plot/text_cell_picture.h"
#include "render/plot_files.h"

namespace kelvorin::terminal_pictures {
namespace {

std::vector<std::string> process_environment() {
    std::vector<std::string> environment;
    gchar** envp = g_get_environ();
    // g_get_environ returns a newly allocated copy, freed once its strings have been copied.
    for (gchar** entry = envp; entry != nullptr && *entry != nullptr; ++entry) environment.emplace_back(*entry);
    g_strfreev(envp);
    return environment;
}

// The first entry starting with name=, so a later duplicate is ignored; empty both when absent and
// when set to nothing.
std::string environment_value(const std::vector<std::string>& environment, const std::string& name) {
    for (const std::string& entry : environment)
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    return {};
}

// The escape sequences chafa prints with: the environment's terminal,
// completed from chafa's fallback so every image protocol can be written.
class TermInfo {
public:
    explicit TermInfo(const std::vector<std::string>& environment) {
        gchar** envp = g_new0(gchar*, environment.size() + 1);
        for (std::size_t i = 0; i < environment.size(); ++i) envp[i] = g_strdup(environment[i].c_str());
        // chafa_term_info_supplement then adds the fallback's sequences to those the environment's
        // terminal lacks, so a protocol chosen from the query answers can still be printed.
        info_ = chafa_term_db_detect(chafa_term_db_get_default(), envp);
        g_strfreev(envp);
        ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
        chafa_term_info_supplement(info_, fallback);
        chafa_term_info_unref(fallback);
    }
    // The destructor drops the reference, so copying is deleted: a copy would release it twice.
    ~TermInfo() { chafa_term_info_unref(info_); }
    TermInfo(const TermInfo&) = delete;
    TermInfo& operator=(const TermInfo&) = delete;
    ChafaTermInfo* get() const { return info_; }
    bool has(ChafaTermSeq seq) const { return chafa_term_info_have_seq(info_, seq); }

private:
    ChafaTermInfo* info_ = nullptr;
};

ChafaPixelMode pixel_mode_of(PictureMode mode) {
    switch (mode) {
        case PictureMode::Kitty: return CHAFA_PIXEL_MODE_KITTY;
        case PictureMode::Iterm2: return CHAFA_PIXEL_MODE_ITERM2;
        case PictureMode::Sixels: return CHAFA_PIXEL_MODE_SIXELS;
        case PictureMode::TextCells: break;
    }
    // TextCells falls through to block symbols.
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

// The picture drawn by chafa in columns x rows cells of cell_width x
// cell_height pixels: an image, or coloured block symbols in TextCells mode.
std::string chafa_print(const std::vector<std::string>& environment, PictureMode mode, int width, int height,
                        const unsigned char* rgb, int columns, int rows, int cell_width, int cell_height) {
    const TermInfo info(environment);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_pixel_mode(config, pixel_mode_of(mode));
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    // TextCells keeps chafa's default dithering and work factor.
    if (mode != PictureMode::TextCells) {
        // A plot is flat colours with smoothed edges: no dithering, and the
        // quickest palette search is as good as the slowest.
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        chafa_canvas_config_set_work_factor(config, 0.0f);
    }
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    // Symbols are restricted to blocks, borders, spaces and diagonals.
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                       CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_DIAGONAL));
    chafa_canvas_config_set_symbol_map(config, symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    // Packed RGB8: the row stride is three bytes per pixel.
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
    // The printed GString is owned here and freed once copied into the string.
    GString* printed = chafa_canvas_print(canvas, info.get());
    std::string text(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_unref(config);
    return text;
}

}  // namespace

TerminalPresenter::TerminalPresenter(PictureTerminal terminal, std::vector<std::string> environment)
    : terminal_(std::move(terminal)),
      environment_(environment.empty() ? process_environment() : std::move(environment)) {}

const TerminalGraphics& TerminalPresenter::graphics() {
    // Only the first call queries, and it may wait up to kQueryTimeoutMs for the terminal.
    if (graphics_) return *graphics_;
    const TmuxState tmux = ask_tmux(environment_value(environment_, "TMUX"));
    const std::vector<std::string> outer = outer_environment(environment_, tmux);
    TerminalAnswers answers;
    int columns = 0, rows = 0;
    // Without cell_size, columns and rows stay 0 and a text-area answer gives no cell.
    if (terminal_.cell_size) terminal_.cell_size(columns, rows);
    const int fd = terminal_.tty_fd ? terminal_.tty_fd() : -1;
    // Queries go only to a real terminal, and not inside tmux without passthrough.
    if (worth_querying(tmux) && fd >= 0 && isatty(fd)) {
        std::string other_bytes;
        std::function<std::string(std::string_view)> wrap;
        // Inside tmux each query is wrapped so that tmux passes it through to the outer terminal.
        if (tmux.inside) wrap = [](std::string_view text) { return wrap_for_tmux(text); };
        answers = query_terminal(fd, kQueryTimeoutMs, wrap, other_bytes);
        // Bytes read during the query that were not answers are handed back as input rather than
        // lost.
        if (!other_bytes.empty() && terminal_.give_back_input) terminal_.give_back_input(std::move(other_bytes));
    }
    graphics_ = choose_graphics(picture_mode_from_environment(outer), tmux, answers, columns, rows);
    // From now on chafa_print sees the outer terminal's TERM as well.
    if (tmux.inside) environment_ = outer;
    return *graphics_;
}

void TerminalPresenter::cell_pixels(int& width, int& height) {
    int columns = 0, rows = 0, pixel_width = 0, pixel_height = 0;
    if (terminal_.cell_size) terminal_.cell_size(columns, rows);
    if (terminal_.pixel_size) terminal_.pixel_size(pixel_width, pixel_height);
    // The tty's own figures follow every resize; the answers are kept.
    const TerminalGraphics& known = graphics();
    // Columns and rows are capped at kMaxPictureCells first, so the cell is not narrowed to
    // nothing by a huge size.
    const CellPixels cell = choose_cell_pixels(std::min(columns, kMaxPictureCells), std::min(rows, kMaxPictureCells),
                                               pixel_width, pixel_height, {known.cell_width, known.cell_height},
                                               {kDefaultCellWidth, kDefaultCellHeight});
    width = cell.width;
    height = cell.height;
}

namespace {

// An area of at most kMaxPictureCells a side, whose cells are narrowed so
// that the picture over all of it stays within kMaxPictureSide.
CellArea limit_picture(CellArea area, int& cell_width, int& cell_height) {
    area.columns = std::min(area.columns, kMaxPictureCells);
    area.rows = std::min(area.rows, kMaxPictureCells);
    // Example: 5000 columns become 4096 and the cell width is held to 16384 / 4096 = 4 pixels.
    cell_width = std::clamp(cell_width, 1, kMaxPictureSide / std::max(1, area.columns));
    cell_height = std::clamp(cell_height, 1, kMaxPictureSide / std::max(1, area.rows));
    return area;
}

}  // namespace

plot::Theme TerminalPresenter::theme() {
    // A theme set on the presenter wins over the answered background.
    if (theme_) return *theme_;
    return graphics().light_background ? plot::Theme::light : plot::Theme::dark;
}

std::string TerminalPresenter::render_plot(plot::PlotRecorder& plot, const CellArea& whole_area) {
    if (whole_area.columns <= 0 || whole_area.rows <= 0) return {};
    int cell_width = 0, cell_height = 0;
    cell_pixels(cell_width, cell_height);
    const CellArea area = limit_picture(whole_area, cell_width, cell_height);
    if (graphics().mode == PictureMode::TextCells) {
        // Example: 10 x 20 pixel cells give an aspect of 0.5.
        const double cell_aspect = static_cast<double>(cell_width) / static_cast<double>(cell_height);
        const plot::CellTextMeasure cells;
        // A plot that cannot be recorded gives empty text, so draw writes only the cleared screen
        // and the status.
        if (!plot.record(plot::text_cell_target(area.columns, area.rows, cell_aspect, cells, theme()), recorded_))
            return {};
        // The cell grid is reset to this area before the recording is replayed onto it.
        cells_.reset(area.columns, area.rows, cell_aspect);
        recorded_.replay(cells_);
        return text_cells_to_ansi(cells_, area.top, area.left);
    }
    if (wants_classic()) {
        const plot::GraphicsScreen* screen = plot.classic_screen();
        if (screen == nullptr) return {};
        screen->to_rgb(screen_rgb_);
        // The classic screen's fixed size is fitted into the area through render_image, keeping
        // its shape.
        return render_image(plot::GraphicsScreen::kWidth, plot::GraphicsScreen::kHeight, screen_rgb_.data(), area);
    }
    // The plot laid out afresh for exactly the cells it will cover (a
    // sixel picture no larger than the terminal shows).
    const CellArea fit = within_sixel_limit(area, cell_width, cell_height);
    // Example: 100 x 30 cells of 10 x 20 pixels make a 1000 x 600 rendering.
    const int pixel_width = fit.columns * cell_width, pixel_height = fit.rows * cell_height;
    // Text the size of the terminal's own.
    const render::SmoothTarget target(*smooth_renderer_, pixel_width, pixel_height, theme(), cell_height * 0.8);
    // Any failure, or a buffer not exactly width x height x 3 bytes, yields empty text.
    if (!plot.record(target.target, recorded_) ||
        !smooth_renderer_->render_rgb_into(recorded_, pixel_width, pixel_height, pixels_) ||
        pixels_.size() != static_cast<std::size_t>(pixel_width) * static_cast<std::size_t>(pixel_height) * 3)
        return {};
    if (graphics().mode == PictureMode::Sixels) {
        // Drawn at exactly its size, the picture needs no scaling: the quick
        // sixel encoder of our own does.
        if (!sixel_encoder_) sixel_encoder_.emplace(graphics().colour_registers);
        std::string text = terminal::cursor_to(fit.top, fit.left);
        const std::string sixels = sixel_encoder_->encode(pixels_.data(), pixel_width, pixel_height, workers_);
        text += graphics().through_tmux ? wrap_images_for_tmux(sixels) : sixels;
        return text;
    }
    // Kitty, iTerm2 and anything else go through encode_image at the fitted cells.
    return encode_image(pixels_.data(), pixel_width, pixel_height, fit, cell_width, cell_height);
}

CellArea TerminalPresenter::within_sixel_limit(const CellArea& area, int cell_width, int cell_height) {
    const TerminalGraphics& known = graphics();
    // Only sixel mode with a known largest image is limited.
    if (known.mode != PictureMode::Sixels || known.sixel_max_width <= 0 || known.sixel_max_height <= 0) return area;
    CellArea limited = area;
    // Example: 1000 pixels at most and 10-pixel cells allow 100 columns; an area of 150 narrows to
    // 100 and moves 25 columns right, centring it.
    limited.columns = std::clamp(known.sixel_max_width / std::max(1, cell_width), 1, std::max(1, area.columns));
    limited.rows = std::clamp(known.sixel_max_height / std::max(1, cell_height), 1, std::max(1, area.rows));
    limited.top = area.top + (area.rows - limited.rows) / 2;
    limited.left = area.left + (area.columns - limited.columns) / 2;
    return limited;
}

CellArea TerminalPresenter::fit_cells(double aspect, const CellArea& area, int cell_width, int cell_height) const {
    // The largest rectangle of whole cells of the picture's shape, centred.
    const double area_width = static_cast<double>(area.columns) * cell_width;
    const double area_height = static_cast<double>(area.rows) * cell_height;
    // Example: a 640 x 480 picture in 80 x 24 cells of 10 x 20 gives an 800 x 480 area; 800 /
    // 1.333 = 600 rows of pixels is too tall, so height 480 and width 640, i.e. 64 columns, 24
    // rows, 8 columns in.
    double fit_width = area_width, fit_height = area_width / aspect;
    if (fit_height > area_height) {
        fit_height = area_height;
        fit_width = area_height * aspect;
    }
    CellArea fit;
    // Truncation keeps the fit inside the area; the clamp keeps at least one cell each way.
    fit.columns = std::clamp(static_cast<int>(fit_width / cell_width), 1, area.columns);
    fit.rows = std::clamp(static_cast<int>(fit_height / cell_height), 1, area.rows);
    fit.top = area.top + (area.rows - fit.rows) / 2;
    fit.left = area.left + (area.columns - fit.columns) / 2;
    return fit;
}

std::string TerminalPresenter::render_image(int width, int height, const unsigned char* rgb,
                                            const CellArea& whole_area) {
    if (rgb == nullptr || width <= 0 || height <= 0 || whole_area.columns <= 0 || whole_area.rows <= 0) return {};
    int cell_width = 0, cell_height = 0;
    cell_pixels(cell_width, cell_height);
    // The area is first held to kMaxPictureSide, then to the sixel limit, before the picture's
    // shape is fitted in it.
    const CellArea area = within_sixel_limit(limit_picture(whole_area, cell_width, cell_height), cell_width, cell_height);
    const CellArea fit = fit_cells(static_cast<double>(width) / height, area, cell_width, cell_height);
    return encode_image(rgb, width, height, fit, cell_width, cell_height);
}

std::string TerminalPresenter::encode_image(const unsigned char* rgb, int width, int height, const CellArea& fit,
                                            int cell_width, int cell_height) {
    const TerminalGraphics& known = graphics();
    std::string printed =
        known.mode == PictureMode::Kitty
            ? kitty_encoder_.encode(rgb, width, height, fit.columns, fit.rows, workers_)
            : chafa_print(environment_, known.mode, width, height, rgb, fit.columns, fit.rows, cell_width, cell_height);
    // Wrapping for tmux happens before the line feeds are replaced.
    if (known.through_tmux) printed = wrap_images_for_tmux(printed);
    // Symbols come row by row, each ended by a line feed: each row is
    // placed by a cursor move instead, as the tty may be raw.
    std::string text = terminal::cursor_to(fit.top, fit.left);
    text.reserve(printed.size() + static_cast<std::size_t>(fit.rows) * 12 + 16);
    int row = fit.top;
    for (std::size_t from = 0; from < printed.size();) {
        const std::size_t line_feed = printed.find('\n', from);
        if (line_feed == std::string::npos) {
            text.append(printed, from);
            break;
        }
        text.append(printed, from, line_feed - from);
        // No cursor move follows a final line feed, so nothing is placed below the last row.
        if (line_feed + 1 < printed.size()) text += terminal::cursor_to(++row, fit.left);
        from = line_feed + 1;
    }
    return text;
}

void TerminalPresenter::begin_showing() {
    // leave_for_picture is called only when showing starts, not for each later picture.
    if (!showing_ && terminal_.leave_for_picture) terminal_.leave_for_picture();
    showing_ = true;
}

void TerminalPresenter::keep_picture(int width, int height, const unsigned char* rgb) {
    width_ = width;
    height_ = height;
    // A null rgb clears the kept picture, leaving draw nothing to show unless a plot is set.
    if (rgb == nullptr)
        picture_.clear();
    else
        picture_.assign(rgb, rgb + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
}

void TerminalPresenter::show_picture(int width, int height, const unsigned char* rgb) {
    // Non-positive sizes return before the console is left.
    if (width <= 0 || height <= 0) return;
    begin_showing();
    plot_ = nullptr;
    keep_picture(width, height, rgb);
    draw();
}

void TerminalPresenter::show_plot(plot::PlotRecorder& plot) {
    begin_showing();
    // Kept as a pointer until show_picture or end_picture drops it, so the recorder must outlive
    // the showing.
    plot_ = &plot;
    picture_.clear();
    draw();
}

void TerminalPresenter::redraw() {
    // Does nothing once the picture has ended.
    if (showing_) draw();
}

void TerminalPresenter::draw() {
    if (picture_.empty() && plot_ == nullptr) return;
    // Assumed 80 x 24 when no cell_size is given.
    int columns = 80, rows = 24;
    if (terminal_.cell_size) terminal_.cell_size(columns, rows);
    CellArea area{0, 0, columns, rows};
    // The last row is the status line's: an image reaching it would scroll
    // the screen, and text cells that took it while no status is shown
    // would have to be laid out again, a row shorter, when one comes (the
    // plot would move under a key that only moves the trace).
    if (rows > 1) area.rows = rows - 1;
    std::string civis = terminal::terminfo_text("civis");
    // Cursor hiding from terminfo, else the common DEC sequence.
    if (civis.empty()) civis = "\x1b[?25l";
    // Attributes reset, cursor home and screen cleared, so each draw starts from a blank screen.
    std::string text = "\x1b[0m\x1b[H\x1b[2J" + civis;
    text += plot_ ? render_plot(*plot_, area) : render_image(width_, height_, picture_.data(), area);
    text += status_text(columns, rows);
    const int fd = terminal_.tty_fd ? terminal_.tty_fd() : STDOUT_FILENO;
    terminal::write_all(fd, text);
}

std::string TerminalPresenter::status_text(int columns, int rows) const {
    // With fewer than two rows there is no row to spare for the status.
    if (status_.empty() || rows < 2 || columns < 1) return {};
    std::string line = status_.substr(0, static_cast<std::size_t>(columns));
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = '?';
    return terminal::cursor_to(rows - 1, 0) + "\x1b[0m\x1b[2K" + line;
}

void TerminalPresenter::show_status(std::string_view text) {
    // An unchanged status writes nothing.
    if (text == status_) return;
    status_ = text;
    // While not showing, the status is only kept and appears with the next draw.
    if (!showing_) return;
    int columns = 80, rows = 24;
    if (terminal_.cell_size) terminal_.cell_size(columns, rows);
    // An empty status just clears the last row.
    const std::string line =
        status_.empty() ? terminal::cursor_to(rows - 1, 0) + "\x1b[0m\x1b[2K" : status_text(columns, rows);
    const int fd = terminal_.tty_fd ? terminal_.tty_fd() : STDOUT_FILENO;
    terminal::write_all(fd, line);
}

bool TerminalPresenter::larger_than_console() {
    int columns = 80, rows = 25;
    if (terminal_.cell_size) terminal_.cell_size(columns, rows);
    // Never smaller than 80 x 25 and larger on at least one side: 100 x 25 is larger, 80 x 25 and
    // 120 x 24 are not.
    return columns >= 80 && rows >= 25 && (columns > 80 || rows > 25);
}

void TerminalPresenter::end_picture() {
    // The status is forgotten even when nothing was showing; return_from_picture is called only
    // when showing ends.
    status_.clear();
    if (!showing_) return;
    showing_ = false;
    plot_ = nullptr;
    picture_.clear();
    if (terminal_.return_from_picture) terminal_.return_from_picture();
}

}  // namespace kelvorin::terminal_pictures
