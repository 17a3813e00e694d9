// KeyReader: reads editor key codes from the keyboard the way the editor,
// the help screens and the title screen need them. A key the editor does not
// know (kKeyUnknown, control characters, character 255) rings the bell and
// the next key is read; kKeyClosed (input gone) is passed on to the caller.
#pragma once

#include "console/screen.h"
#include "core/outside_world.h"

namespace kelvorin::console {

// True for the codes the editor works with: characters 32-254 and 257-284.
bool is_editor_code(int code);

class KeyReader {
public:
    KeyReader(Keyboard& keyboard, Bell& bell) : keyboard_(keyboard), bell_(bell) {}
    int read_key();

private:
    Keyboard& keyboard_;
    Bell& bell_;
};

}  // namespace kelvorin::console
