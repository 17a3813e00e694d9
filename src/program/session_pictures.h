// The picture files of a session (--png, --svg, --pdf, --text), for batch
// mode and the console alike: attach() gives the session the patterns and
// the writer that its plot driver writes every plot's pictures with.
#pragma once

#include <optional>
#include <string>

#include "commands/session.h"
#include "plot/plot_driver.h"
#include "program/program_options.h"
#include "render/plot_files.h"
#include "render/smooth_renderer.h"

namespace kelvorin::program {

// The smooth renderer finds its font by the session's font search and says
// once when it cannot.
class SessionPictures {
public:
    explicit SessionPictures(const ProgramOptions& options) : options_(options) {}

    void attach(Session& session) {
        session_ = &session;
        session.png_pattern = options_.png_pattern;
        session.svg_pattern = options_.svg_pattern;
        session.pdf_pattern = options_.pdf_pattern;
        session.text_pattern = options_.text_pattern;
        session.plot_driver().set_picture_writer(&writer_);
    }

private:
    const ProgramOptions& options_;
    Session* session_ = nullptr;
    render::SmoothRenderer renderer_{[this]() -> std::optional<std::string> {
        if (session_ == nullptr) return std::nullopt;
        return session_->font_search.find(render::kSmoothFontFile, FontKind::screen);
    }};
    render::PlotFileWriter writer_{renderer_, options_.pictures, [this](const Message& message) {
        if (session_ != nullptr) session_->messages.show_message(message);
    }};
};

}  // namespace kelvorin::program
