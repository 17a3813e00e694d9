// ConsoleMessages: the three message lines (rows 21-23, columns 1-78) drawn
// on the console's screen grid in color_message.
//
// It can be built before the Session exists and bound to the session's
// settings afterwards (bind_settings); until then it uses the start-up colour
// 2. A text longer than the 78 columns of a line is cut at column 78, so the
// frame is never overwritten.
#pragma once

#include "curve/plot_settings.h"
#include "console/screen.h"
#include "core/messages.h"

namespace kelvorin::console {

class ConsoleMessages : public Messages {
public:
    explicit ConsoleMessages(Screen& screen) : screen_(screen) {}
    void bind_settings(const PlotSettings& settings) { settings_ = &settings; }

private:
    std::uint8_t colour() const;
    void write_line(int line, const Message& message) override;
    void write_text(int line, std::string_view text);

    Screen& screen_;
    const PlotSettings* settings_ = nullptr;
};

}  // namespace kelvorin::console
