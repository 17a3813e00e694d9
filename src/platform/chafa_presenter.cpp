/*
 * Turns an RGB picture into terminal escape text with chafa and writes it to the tty. Each render
 * builds a TermInfo from the stored environment and uses it to pick the pixel mode (kitty, iTerm2,
 * sixels, else symbols) and the colour depth. show_picture copies the picture, leaves the console
 * once through the hooks, and draws. redraw repeats the drawing at the terminal's current size,
 * and end_picture hands the console back.
 */
#include "platform/chafa_presenter.h"

#include <unistd.h>

#include <cerrno>

#include <chafa.h>

namespace kelvorin::platform {

namespace {

// Owns the term info that chafa detected from an environment.
class TermInfo {
public:
    explicit TermInfo(const std::vector<std::string>& environment) {
        // The array must end in a null entry, which g_new0 provides by zeroing the extra slot;
        // g_strfreev then frees the strings and the array on either branch.
        gchar** envp = nullptr;
        if (environment.empty()) {
            envp = g_get_environ();
        } else {
            envp = g_new0(gchar*, environment.size() + 1);
            for (size_t i = 0; i < environment.size(); ++i) envp[i] = g_strdup(environment[i].c_str());
        }
        // A null result is allowed: has() then reports no sequence, so every choice below falls to
        // its plainest option.
        info_ = chafa_term_db_detect(chafa_term_db_get_default(), envp);
        g_strfreev(envp);
    }
    ~TermInfo() {
        if (info_) chafa_term_info_unref(info_);
    }
    TermInfo(const TermInfo&) = delete;
    TermInfo& operator=(const TermInfo&) = delete;
    ChafaTermInfo* get() const { return info_; }
    bool has(ChafaTermSeq seq) const { return info_ && chafa_term_info_have_seq(info_, seq); }

private:
    ChafaTermInfo* info_ = nullptr;
};

// Checked in order of preference, so a terminal that offers both kitty and sixel sequences gets
// Kitty.
PictureMode best_mode(const TermInfo& info) {
    if (info.has(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) return PictureMode::Kitty;
    if (info.has(CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return PictureMode::Iterm2;
    if (info.has(CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureMode::Sixels;
    return PictureMode::Symbols;
}

ChafaPixelMode pixel_mode_of(PictureMode mode) {
    switch (mode) {
        case PictureMode::Kitty: return CHAFA_PIXEL_MODE_KITTY;
        case PictureMode::Iterm2: return CHAFA_PIXEL_MODE_ITERM2;
        case PictureMode::Sixels: return CHAFA_PIXEL_MODE_SIXELS;
        case PictureMode::Symbols: break;
    }
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

// Picks the richest colour set the terminal advertises, from direct colour through 240 and 16
// indexed colours down to foreground and background only.
ChafaCanvasMode canvas_mode_of(const TermInfo& info) {
    if (info.has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) return CHAFA_CANVAS_MODE_TRUECOLOR;
    if (info.has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) return CHAFA_CANVAS_MODE_INDEXED_240;
    if (info.has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_16)) return CHAFA_CANVAS_MODE_INDEXED_16;
    return CHAFA_CANVAS_MODE_FGBG;
}

// Loops because write may take only part of the buffer; an interrupted call is retried, and any
// other error or a zero-byte write abandons the rest.
void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

ChafaPresenter::ChafaPresenter(PictureTerminal terminal, std::vector<std::string> environment)
    : terminal_(std::move(terminal)), environment_(std::move(environment)) {}

// Detects afresh from environment_ on every call rather than keeping the result.
PictureMode ChafaPresenter::mode() const { return best_mode(TermInfo(environment_)); }

std::string ChafaPresenter::render(int width, int height, const unsigned char* rgb, int columns, int rows,
                                   int cell_width, int cell_height) const {
    // Any empty picture or grid gives empty text, which draw would still send after its
    // clear-screen prefix.
    if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return {};
    const TermInfo info(environment_);
    const PictureMode mode = best_mode(info);

    // Fill the cells, keeping the picture's proportions (cells are about
    // twice as high as wide when the terminal does not say).
    gint canvas_columns = columns, canvas_rows = rows;
    // The ratio is width over height, so 10 x 20 pixel cells give 0.5, the same value assumed when
    // the size is unknown.
    const gfloat font_ratio =
        cell_width > 0 && cell_height > 0 ? static_cast<gfloat>(cell_width) / static_cast<gfloat>(cell_height) : 0.5f;
    // Zoom is on and stretch off, so the picture is scaled up or down until it fills the grid in
    // one direction while keeping its aspect.
    chafa_calc_canvas_geometry(width, height, &canvas_columns, &canvas_rows, font_ratio, TRUE, FALSE);

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, canvas_columns, canvas_rows);
    chafa_canvas_config_set_pixel_mode(config, pixel_mode_of(mode));
    chafa_canvas_config_set_canvas_mode(config, canvas_mode_of(info));
    if (cell_width > 0 && cell_height > 0) chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                       CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_DIAGONAL));
    chafa_canvas_config_set_symbol_map(config, symbols);

    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
    // The text is copied into a std::string before the GString is freed; every object made above
    // is released before returning.
    GString* printed = chafa_canvas_print(canvas, info.get());
    std::string text(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_unref(config);
    return text;
}

void ChafaPresenter::show_picture(int width, int height, const unsigned char* rgb) {
    if (width <= 0 || height <= 0) return;
    // Only the first show leaves the console, so a repeated call after a resize does not leave it
    // twice.
    if (!showing_ && terminal_.leave_for_picture) terminal_.leave_for_picture();
    showing_ = true;
    width_ = width;
    height_ = height;
    // The pixels are copied so that redraw can work after the caller's buffer is gone; the size_t
    // multiply keeps large pictures from overflowing int.
    picture_.assign(rgb, rgb + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    draw();
}

void ChafaPresenter::redraw() {
    if (showing_) draw();
}

void ChafaPresenter::draw() {
    // 80 x 24 is used when no cell_size hook is given; pixel sizes of 0 make the cell size 0,
    // which render treats as unknown.
    int columns = 80, rows = 24, pixel_width = 0, pixel_height = 0;
    if (terminal_.cell_size) terminal_.cell_size(columns, rows);
    if (terminal_.pixel_size) terminal_.pixel_size(pixel_width, pixel_height);
    // For example, 1600 x 960 pixels over 80 x 24 cells gives 20 x 40 pixel cells.
    const int cell_width = columns > 0 ? pixel_width / columns : 0;
    const int cell_height = rows > 0 ? pixel_height / rows : 0;
    // One row is kept free so that the last line feed does not scroll the picture.
    const std::string text =
        render(width_, height_, picture_.data(), columns, rows > 1 ? rows - 1 : rows, cell_width, cell_height);
    // The keyboard holds the tty in raw mode while a picture is shown, so a
    // line feed no longer returns the carriage: send CR LF between rows.
    std::string rows_text;
    rows_text.reserve(text.size() + static_cast<size_t>(rows) + 8);
    // Cursor home, then clear screen, so each drawing starts on an empty screen at the top left.
    rows_text = "\x1b[H\x1b[2J";
    for (const char c : text) {
        if (c == '\n') rows_text += '\r';
        rows_text += c;
    }
    // Falls back to standard output when no tty hook is given.
    const int fd = terminal_.tty_fd ? terminal_.tty_fd() : STDOUT_FILENO;
    write_all(fd, rows_text.data(), rows_text.size());
}

void ChafaPresenter::end_picture() {
    // Does nothing unless a picture is on show, so the console is handed back at most once per
    // show.
    if (!showing_) return;
    showing_ = false;
    if (terminal_.return_from_picture) terminal_.return_from_picture();
}

}  // namespace kelvorin::platform
