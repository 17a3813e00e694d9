// The diagnostic trace of a plot: printf-formatted lines written to the text
// output (standard output) while the DB switch is on, and nowhere otherwise.
// A PlotTrace built without an output is off and formats nothing.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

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
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            std::string text(static_cast<size_t>(length), '\0');
            std::vsnprintf(text.data(), text.size() + 1, format, args);
            output_->write(text);
        }
        va_end(args);
    }

private:
    TextOutput* output_ = nullptr;
};

}  // namespace kelvorin::plot
