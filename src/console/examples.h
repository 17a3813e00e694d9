// The 14 built-in examples and the runner that types them into the editor.
//
// start_example points the runner at the next script (cycling back to the
// first after the fourteenth) and calls the reset callback; next_example_key
// then yields the script's characters one by one, Enter (257) at the end of
// each line, and after the last line calls the reset callback again before
// it stops running, so the closing comment line runs with the settings reset.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kelvorin::console {

inline constexpr int kExampleCount = 14;

// The lines of example `index` (0..13), the closing comment included.
std::span<const std::string_view> example_script(int index);

class ExampleRunner {
public:
    explicit ExampleRunner(std::function<void()> reset_settings) : reset_settings_(std::move(reset_settings)) {}
    void set_reset(std::function<void()> reset_settings) { reset_settings_ = std::move(reset_settings); }

    void start_example();
    bool running() const { return running_; }
    int next_example_key();
    int example_index() const { return example_index_; }

private:
    void reset();

    std::function<void()> reset_settings_;
    int example_index_ = 0;
    bool running_ = false;
    std::span<const std::string_view> script_;
    std::size_t line_ = 0;
    std::size_t position_ = 0;
};

}  // namespace kelvorin::console
