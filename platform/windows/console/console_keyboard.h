#pragma once
// The local keyboard: the console's input when standard input is a console,
// else standard input's bytes as they are (as a DOS redirection gives
// them) when no line uses it. Ctrl-C and Ctrl-Break reach the program as
// console control events (life/end_requests.h), not as keys.
#include <cstdint>

enum class KeyboardSource : uint8_t { None, Console, Input };

// Where the keyboard reads from: the console when there is one, standard
// input when `inputIsFree`, none otherwise.
void KeyboardChooseSource(bool inputIsFree);
bool KeyboardPresent();
// Puts back the console's input mode.
void KeyboardRestore();

// A key that is there without a wait: an extended key's scan code after
// its 0, or a Ctrl-Break (as Ctrl-C).
bool KeyboardKeyWaiting(uint8_t& key);
// Reads on: a key, nothing yet (a control event came, or an input event
// that is no key: look for a waiting key and read again), or the end of
// the input.
enum class KeyboardRead : uint8_t { Key, Again, EndOfInput };
KeyboardRead KeyboardReadOn(uint8_t& key);
