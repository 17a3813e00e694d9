// The core's own plot service: computes the points of a plot request (all
// kinds but data) and reports failures through the messages; draws nothing.
// The plot code attaches its own service to the session in its place.
#pragma once

#include "commands/command_console.h"

namespace kelvorin {

class Session;

class DefaultPlotService : public PlotService {
public:
    explicit DefaultPlotService(Session& session) : session_(session) {}
    // 0 when the points could not be computed, otherwise 1.
    int run_plot(std::string_view argument) override;

private:
    Session& session_;
};

}  // namespace kelvorin
