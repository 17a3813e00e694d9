// The waits of PAUSE, DISPLAY and the plot picture. They poll the keyboard
// and the whole-second clock; a key that ends a wait is read and discarded.
// A keyboard that will never deliver a key (batch mode) ends every wait at
// once.
#pragma once

#include <optional>

#include "commands/session.h"

namespace kelvorin {

// Until the clock has advanced by seconds or a key is pressed.
void wait_seconds_or_key(Session& session, long seconds);

// One key as the editor reads it: a key the editor does not know rings the
// bell and is waited past.
void wait_for_key(Session& session);

// PAUSE with its argument text (also the plot's wait): empty, zero or
// refused waits for a key; a positive count waits that many seconds or
// until a key; a negative count does not wait.
void pause_wait(Session& session, char* argument);

// What PAUSE's argument asks for: nothing for a wait for a key, else the
// seconds to wait (none when negative). A refused argument shows its
// message and waits for a key.
std::optional<long> pause_seconds(Session& session, char* argument);

}  // namespace kelvorin
