// A detached tmux pane with a server of its own (a private socket), for
// driving the real program with keys and reading the screen back as text
// (capture) or as text with its colours (capture_with_colours).
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace kelvorin::test_support {

// Runs a shell command; its standard output.
inline std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

class TmuxPane {
public:
    // Each pane has a server of its own, on a private socket.
    explicit TmuxPane(const std::string& tag) : socket_("kelvorin-test-" + std::to_string(getpid()) + "-" + tag) {}
    ~TmuxPane() { tmux("kill-server"); }

    std::string tmux(const std::string& arguments) const {
        return run("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    std::string capture() const { return tmux("capture-pane -p -t kt"); }
    std::string capture_with_colours() const { return tmux("capture-pane -p -e -t kt"); }
    void keys(const std::string& keys) const { tmux("send-keys -t kt " + keys); }

    // Polls the pane until `text` shows (true) or the time is up (false).
    bool wait_for(const std::string& text, int timeout_ms = 8000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            if (capture().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }

    bool wait_until_gone(const std::string& text, int timeout_ms = 8000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            if (capture().find(text) == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }

private:
    std::string socket_;
};

}  // namespace kelvorin::test_support
