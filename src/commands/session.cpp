#include "commands/session.h"

namespace kelvorin {

Session::Session(Messages& messages_in, Keyboard& keyboard_in, Clock& clock_in, TextOutput& output_in)
    : messages(messages_in), keyboard(keyboard_in), clock(clock_in), output(output_in), compiler(messages_in) {}

}  // namespace kelvorin
