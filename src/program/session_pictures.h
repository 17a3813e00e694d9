// The picture files of a session (--png, --svg, --pdf, --text), for batch
// mode and the console alike: attach() gives the session the patterns and
// the writer that its plot driver writes every plot's pictures with.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/session.h"
#include "plot/plot_driver.h"
#include "program/program_options.h"
#include "render/plot_files.h"
#include "render/smooth_renderer.h"

namespace kelvorin::program {

// One sink a picture format asked for, all drawn by one smooth renderer
// that finds its font by the session's font search and says once when it
// cannot.
class SessionPictures {
public:
    explicit SessionPictures(const ProgramOptions& options) : options_(options) {
        const std::pair<plot::PictureFormat, const std::string*> formats[] = {
            {plot::PictureFormat::png, &options.png_pattern},
            {plot::PictureFormat::svg, &options.svg_pattern},
            {plot::PictureFormat::pdf, &options.pdf_pattern},
            {plot::PictureFormat::text, &options.text_pattern},
        };
        for (const auto& [format, pattern] : formats) {
            if (pattern->empty()) continue;
            sinks_.push_back(std::make_unique<render::PlotFileSink>(format, *pattern, renderer_, options_.pictures));
        }
    }

    void attach(Session& session) {
        session_ = &session;
        for (const auto& sink : sinks_) session.plot_driver().add_sink(*sink);
    }

private:
    const ProgramOptions& options_;
    Session* session_ = nullptr;
    render::SmoothRenderer renderer_{[this]() -> std::optional<std::string> {
        if (session_ == nullptr) return std::nullopt;
        return session_->font_search.find(render::kSmoothFontFile, FontKind::screen);
    }};
    std::vector<std::unique_ptr<render::PlotFileSink>> sinks_;
};

}  // namespace kelvorin::program
