// Stand-ins for the outside world shared by the test programs: a clock that
// moves one second per reading, a keyboard that hands out queued codes (then
// kKeyClosed for ever) and a text output that keeps what was written.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/outside_world.h"

namespace kelvorin::test_support {

class SteppingClock : public Clock {
public:
    long now_seconds() override { return seconds++; }
    long seconds = 1000;
};

class ScriptedKeyboard : public Keyboard {
public:
    // With one_at_a_time no key is ever said to be waiting, as when each
    // key comes after the last one's frame was drawn.
    bool key_waiting() override { return !one_at_a_time && !keys.empty(); }
    int read_raw_key() override {
        if (keys.empty()) return kKeyClosed;
        const int key = keys.front();
        keys.pop_front();
        return key;
    }
    void type(std::string_view text) {
        for (unsigned char c : text) keys.push_back(c);
    }
    void press(std::initializer_list<int> codes) { keys.insert(keys.end(), codes); }
    std::deque<int> keys;
    bool one_at_a_time = false;
};

class StringOutput : public TextOutput {
public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

}  // namespace kelvorin::test_support
