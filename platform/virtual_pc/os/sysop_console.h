#pragma once
// The sysop's screen and keys, which the virtual PC takes from its operating
// system: a view that shows the PC's video memory (a terminal, a console)
// and the local keyboard. Each system room defines them.
#include <cstdint>

// Redraws when the view shows and the cell memory (or the view's size)
// changed since.
void SysopScreenUpdate();
// The view shows the door's screen.
bool SysopScreenShowing();
// Rings the view's bell; without a view the bell is silent.
void SysopScreenBell();

bool KeyboardPresent();
// A key that is there without a wait: one decoded already, an extended
// key's scan code after its 0, or a Ctrl-Break (as Ctrl-C).
bool KeyboardKeyWaiting(uint8_t& key);
// Reads on: a key, nothing yet (a signal or control event came, or input
// that gave no key yet: look for a waiting key and read again), or the end
// of the input.
enum class KeyboardRead : uint8_t { Key, Again, EndOfInput };
KeyboardRead KeyboardReadOn(uint8_t& key);
// Takes the Ctrl-Break that waits, if one does.
bool KeyboardTakeBreak();
