// Where finished plots go. The program registers a sink for each output it
// writes or shows (picture files, the classic screen); the terminal is the
// driver's presenter, the printed page the driver's own. Each sink takes
// the plot as a PlotRecorder and records, for its own target, what it
// needs: a fitted picture of its size, the classic picture, or the classic
// screen's pixels.
#pragma once

#include "core/messages.h"
#include "plot/graphics_screen.h"
#include "plot/plot_mapping.h"
#include "plot/plot_picture.h"
#include "plot/plot_target.h"

namespace kelvorin::plot {

// The plot on hand, recordable for any target while it is shown.
class PlotRecorder {
public:
    virtual ~PlotRecorder() = default;
    // Records the plot laid out for the target into picture; false (with
    // the picture empty) when it cannot be drawn there.
    virtual bool record(const PlotTarget& target, PlotPicture& picture) = 0;
    // The plot in the classic layout, and drawn on the 640 x 480 screen;
    // null when it was not recorded (no sink asked for it before the plot
    // was drawn, or its fonts are missing).
    virtual const PlotPicture* classic_picture() = 0;
    virtual const GraphicsScreen* classic_screen() = 0;
};

class PlotSink {
public:
    virtual ~PlotSink() = default;
    // Whether this sink needs the classic layout (the plot is then recorded
    // in it, with the screen fonts, before any sink takes the plot).
    virtual bool wants_classic() const { return false; }
    // A finished plot, numbered from 1 in the session; failures are shown
    // on messages (the plot's, shown again once the console is back).
    virtual void take_plot(PlotRecorder& plot, int number, Messages& messages) = 0;
};

// The classic screen as a sink: every plot is drawn on it.
class ClassicScreenSink : public PlotSink {
public:
    bool wants_classic() const override { return true; }
    void take_plot(PlotRecorder& plot, int, Messages&) override { plot.classic_screen(); }
};

}  // namespace kelvorin::plot
