// Small interfaces to the outside world that the session holds: the whole-
// second clock, the keyboard and the text output stream (point table and
// diagnostic trace). The terminal, batch mode and tests each supply their own.
#pragma once

#include <ctime>
#include <string_view>


namespace kelvorin {

class Clock {
public:
    virtual ~Clock() = default;
    // Whole seconds since some fixed moment (time() on Linux).
    virtual long now_seconds() = 0;
};

// The machine's clock, for the console and batch mode alike.
class SystemClock : public Clock {
public:
    long now_seconds() override { return static_cast<long>(std::time(nullptr)); }
};

// Editor key codes: characters 32..254 are themselves; the rest are below.
enum KeyCode : int {
    kKeyEnter = 257, kKeyBackspace = 258, kKeyTab = 259, kKeyEscape = 260,
    kKeyF1 = 261, kKeyF2 = 262, kKeyF3 = 263, kKeyF4 = 264, kKeyF5 = 265,
    kKeyF6 = 266, kKeyF7 = 267, kKeyF8 = 268, kKeyF9 = 269, kKeyF10 = 270,
    kKeyF11 = 271, kKeyF12 = 272,
    kKeyLeft = 273, kKeyRight = 274, kKeyUp = 275, kKeyDown = 276,
    kKeyPageUp = 277, kKeyPageDown = 278, kKeyHome = 279, kKeyEnd = 280,
    kKeyDelete = 281, kKeyInsert = 282, kKeyCtrlD = 283, kKeyCtrlU = 284,
    // Not an editor code: returned by Keyboard::read_raw_key for a key the
    // editor does not know (it rings the bell and reads on).
    kKeyUnknown = -1,
    // Not an editor code: no more keys will ever come (input closed).
    kKeyClosed = -2,
};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // True when a key is waiting to be read.
    virtual bool key_waiting() = 0;
    // Blocks for the next key: an editor code, kKeyUnknown or kKeyClosed.
    virtual int read_raw_key() = 0;
    // Ctrl-C while command files run. files_running tells whether any are
    // in progress now (when none are, Ctrl-C keeps its meaning and ends the
    // program); true when the user asked since the last call to stop them.
    virtual bool stop_requested(bool files_running) {
        (void)files_running;
        return false;
    }
};

// Where the point table and the diagnostic trace go (standard output).
class TextOutput {
public:
    virtual ~TextOutput() = default;
    virtual void write(std::string_view text) = 0;
    // Sends the text on; false when some text written since the last flush
    // could not be delivered (standard output on a full disk).
    virtual bool flush() { return true; }
};

namespace plot {
class PlotRecorder;
}

// Shows a finished plot picture on the user's screen until end_picture().
// The full-screen console supplies one (the picture fills the terminal);
// batch mode has none. show_picture may be called again (a resize) before
// end_picture.
class PicturePresenter {
public:
    virtual ~PicturePresenter() = default;
    // rgb: width x height pixels, 3 bytes each, rows top to bottom.
    virtual void show_picture(int width, int height, const unsigned char* rgb) = 0;
    // A plot, which the presenter records for its own target (the screen's
    // size and theme, or the classic screen when wants_classic). The plot
    // stays valid until end_picture or the next show_plot, so that a resize
    // can record it again.
    virtual void show_plot(plot::PlotRecorder& plot) = 0;
    virtual void end_picture() = 0;
    // One line of text shown under the picture (the plot view's readout and
    // hints); empty shows none. It stays for the pictures that follow until
    // it is changed, and end_picture removes it.
    virtual void show_status(std::string_view text) { (void)text; }
    // True when the screen is larger than the 80 x 25 console.
    virtual bool larger_than_console() { return false; }
    // Whether show_plot shows the plot in the classic layout: the plot is
    // then recorded in it before it is shown.
    virtual bool wants_classic() { return true; }
};

}  // namespace kelvorin
