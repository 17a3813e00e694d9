/*
 * Holds fourteen fixed command scripts and plays them as keystrokes. start_example picks the
 * script at example_index_, rewinds line_ and position_, marks the runner as running and calls the
 * reset callback, then advances the index. Each next_example_key call returns one character of the
 * current line, or Enter once the line is used up. When the last line is done, the runner resets
 * again and stops. The console reads keys from here instead of the keyboard for as long as
 * running() is true.
 */
#include "console/examples.h"

#include <array>

#include "core/outside_world.h"

namespace kelvorin::console {
namespace {

// Every script ends with this line.
constexpr std::string_view kClosing = "! Press F5 again for another example, or enter your own commands.";

constexpr std::string_view kExample1[] = {"TITLE Damped oscillations", "Y = EXP(-.2*X)*COS(X)", "DOMAIN 0,6*PI",
                                          "PLOT", kClosing};
constexpr std::string_view kExample2[] = {"Title Air Pressure (PSI) at Altitude (ft/1000)", "y=14.7*exp(-.038508*x)",
                                          "GRID ON", "DOMAIN 0,50", "PLOT", kClosing};
constexpr std::string_view kExample3[] = {"TITLE Boiling point of water vs. pressure",
                                          "y = -3227 / LOG(X/1698) - 459.7", "CF1 2", "DOMAIN 2,15", "GRID ON",
                                          "PLOT", kClosing};
constexpr std::string_view kExample4[] = {"TITLE Fourier series approximation of square wave",
                                          "Y1 = SIN(X) + SIN(3*X)/3 + SIN(5*X)/5 + SIN(7*X)/7",
                                          "Y2 = PULSE(0,X,PI) - PULSE(PI,X,2*PI)",
                                          "DOMAIN .001,2*PI+.001", "NUM 200", "GRID ON", "PLOT", kClosing};
constexpr std::string_view kExample5[] = {"TITLE Cubic equation: Y = 2*X^3 + 50*X^2 + 100*X + 5000",
                                          "Y=2*X^3+50*X^2+100*X+5000", "DOMAIN -30,18", "GRID ON", "PLOT",
                                          kClosing};
constexpr std::string_view kExample6[] = {"TITLE Fourth order Chebyshev low-pass filter",
                                          "y=1/SQRT(1+P0^2*T(P1,X/P3)^2)", "DOMAIN 0,4000", "P0 0.5", "P1 4",
                                          "P3 2000", "PLOT", kClosing};
constexpr std::string_view kExample7[] = {"TITLE Second and third order Butterworth filters",
                                          "Y1=1/SQRT(1+(X/2000)^4)", "Y2=1/SQRT(1+(X/2000)^6)", "DOMAIN 0,8000",
                                          "GRID ON", "PLOT", kClosing};
constexpr std::string_view kExample8[] = {"TITLE Bessel function.  First kind, order 0.", "Y=J0(X)",
                                          "DOMAIN -10,10", "PLOT", kClosing};
constexpr std::string_view kExample9[] = {"TITLE Hypocycloid of four cusps (Astroid)", "CTITLE 4", "Y=SIN(T)^3",
                                          "X=COS(T)^3", "CF1 2", "DOMAIN 0,2*PI", "LABEL OFF", "CAXES 1",
                                          "COMMONSCALE ON", "PLOT", kClosing};
constexpr std::string_view kExample10[] = {"TITLE Reciprocal of Gamma function", "Y=GAMMAI(X)", "DOMAIN -4,6",
                                           "GRID ON", "PLOT", kClosing};
constexpr std::string_view kExample11[] = {"TITLE Normal probability distribution function", "Y=NORMAL(X)",
                                           "DOMAIN -4,4", "NUMPOINTS 150", "PLOT", kClosing};
constexpr std::string_view kExample12[] = {"R=2*SIN(2*A)", "CF1 3", "DOMAIN 0,2000", "NUMPOINTS 500",
                                           "AXES OFF", "PLOT", kClosing};
constexpr std::string_view kExample13[] = {"Y=SIN(T)^3", "X=COS(T)^3", "CF1 2", "DOMAIN 0,4000", "NUMPOINTS 500",
                                           "AXES OFF", "COMMONSCALE ON", "PLOT", kClosing};
constexpr std::string_view kExample14[] = {"Y=5*SIN(T)-SIN(5*T)", "X=5*COS(T)-COS(5*T)", "CF1 3", "DOMAIN 0,6000",
                                           "NUMPOINTS 400", "AXES OFF", "COMMONSCALE ON", "PLOT", kClosing};

// The order here is the order F5 steps through; the span sizes come from each array.
constexpr std::array<std::span<const std::string_view>, kExampleCount> kExamples = {
    kExample1, kExample2, kExample3, kExample4,  kExample5,  kExample6,  kExample7,
    kExample8, kExample9, kExample10, kExample11, kExample12, kExample13, kExample14,
};

}  // namespace

// at() throws std::out_of_range for an index outside 0..13.
std::span<const std::string_view> example_script(int index) { return kExamples.at(static_cast<std::size_t>(index)); }

void ExampleRunner::reset() {
    if (reset_settings_) reset_settings_();
}

void ExampleRunner::start_example() {
    // Plain indexing is used because example_index_ is only ever set through the modulo below.
    script_ = kExamples[static_cast<std::size_t>(example_index_)];
    line_ = 0;
    position_ = 0;
    running_ = true;
    // The reset comes after running_ is set, just as at the end of the script.
    reset();
    // After the fourteenth script (index 13) the index wraps to 0.
    example_index_ = (example_index_ + 1) % kExampleCount;
}

int ExampleRunner::next_example_key() {
    // Once stopped, the runner only yields Enter.
    if (!running_) return kKeyEnter;
    const std::string_view line = script_[line_];
    // The cast keeps bytes of 128 and above positive rather than negative.
    if (position_ < line.size()) return static_cast<unsigned char>(line[position_++]);
    // "PLOT" takes five calls: P, L, O, T, then Enter on the call that moves to the next line.
    ++line_;
    position_ = 0;
    // Past the last line, this call both stops the runner and returns the closing line's Enter.
    if (line_ >= script_.size()) {
        // The reset runs while the runner still counts as running, so it
        // shows no message; the closing comment line then runs nothing.
        reset();
        running_ = false;
    }
    return kKeyEnter;
}

}  // namespace kelvorin::console
