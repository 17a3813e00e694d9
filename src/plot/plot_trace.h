// The diagnostic trace of a plot: printf-formatted lines written to the text
// output (standard output) while the DB switch is on, and nowhere otherwise.
// A PlotTrace built without an output is off and formats nothing.
#pragma once

#include <cstdarg>
#include <string>

#include "core/messages.h"
#include "core/outside_world.h"

namespace kelvorin::plot {

class PlotTrace {
public:
    PlotTrace() = default;
    explicit PlotTrace(TextOutput* output) : output_(output) {}

    bool on() const { return output_ != nullptr; }

    void printf(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        if (output_ == nullptr) return;
        va_list args;
        va_start(args, format);
        const std::string text = format_text_va(format, args);
        va_end(args);
        if (!text.empty()) output_->write(text);
    }

private:
    TextOutput* output_ = nullptr;
};

}  // namespace kelvorin::plot
