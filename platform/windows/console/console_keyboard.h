#pragma once
// The local keyboard: the console's input when standard input is a console,
// else standard input's bytes as they are (as a DOS redirection gives
// them) when no line uses it. Ctrl-C and Ctrl-Break reach the program as
// console control events (os/end_requests.h), not as keys.
#include <cstdint>

#include "platform/virtual_pc/os/sysop_console.h"

enum class KeyboardSource : uint8_t { None, Console, Input };

// Where the keyboard reads from: the console when there is one, standard
// input when `inputIsFree`, none otherwise.
void KeyboardChooseSource(bool inputIsFree);
// Puts back the console's input mode.
void KeyboardRestore();
// KeyboardReadOn (os/sysop_console.h) gives Again when a control event
// came, or an input event that is no key.
