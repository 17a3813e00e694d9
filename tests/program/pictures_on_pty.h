// The console on a pseudo-terminal that answers the program's questions as
// an image terminal would (sixel, kitty, a largest sixel size): the program
// started, the lines typed, F1 pressed and the first picture decoded back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "program/pty_program.h"
#include "support/terminal_picture_frames.h"

namespace kelvorin::test_support {

// The first complete picture written after from, once it has come.
inline bool wait_for_picture(PtyProgram& program, std::size_t from, DecodedPicture& picture, int seconds = 20) {
    return program.wait_until(
        [&] {
            // Decoded only once a picture's end has come: a sixel image's
            // string terminator, or a kitty image's last chunk.
            const std::size_t sixel = program.output.find("\x1bP", from);
            const bool sixel_ended =
                sixel != std::string::npos && program.output.find("\x1b\\", sixel) != std::string::npos;
            if (!sixel_ended && program.output.find("m=0;", from) == std::string::npos) return false;
            for (DecodedPicture& decoded : decode_pictures(program.output, from)) {
                if (!decoded.complete) return false;
                picture = std::move(decoded);
                return true;
            }
            return false;
        },
        seconds);
}

// Starts the console, types lines, presses F1 and answers the questions
// about the terminal with answer; the program, with the first picture in
// first. The answers must come within the program's short wait for them; on
// a busy machine they may come late, and the program then rightly takes the
// terminal for one without images: such a run is tried again. Null (with a
// test failure) when no picture came in three tries.
inline std::unique_ptr<PtyProgram> plot_on_pty(const std::filesystem::path& dir, PtySize size,
                                               std::vector<std::string> arguments,
                                               const std::vector<std::string>& lines, const std::string& answer,
                                               DecodedPicture& first) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        auto program = std::make_unique<PtyProgram>(dir, size, arguments);
        EXPECT_TRUE(program->started());
        if (!program->wait_for("Press any key")) {
            ADD_FAILURE() << "no title screen: " << program->output;
            return nullptr;
        }
        program->type(" ");
        if (!program->wait_for("F5=Run example")) {
            ADD_FAILURE() << "no console: " << program->output;
            return nullptr;
        }
        for (const std::string& line : lines) program->type(line + "\r");
        program->settle();
        std::size_t from = program->output.size();
        program->type("\x1bOP");  // F1
        // The questions about the terminal come with the first picture.
        if (!program->wait_for("\x1b[c", from)) {
            ADD_FAILURE() << "no questions after F1: " << program->output.substr(from, 200);
            return nullptr;
        }
        from = program->output.find("\x1b[c", from) + 3;
        program->type(answer);
        if (wait_for_picture(*program, from, first, attempt < 3 ? 8 : 20)) {
            program->settle();
            return program;
        }
    }
    ADD_FAILURE() << "no picture after F1 in three tries";
    return nullptr;
}

}  // namespace kelvorin::test_support
