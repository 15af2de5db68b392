#pragma once
// The local keyboard: the controlling terminal in raw mode, or standard
// input when it is no terminal and no link uses it. Ctrl-C (SIGINT) is
// Ctrl-Break. What the terminal sends goes through the key decoder; standard
// input gives its bytes as they are, as a DOS redirection would.
#include <csignal>
#include <cstdint>

// Where the keyboard reads from; -1: there is none.
void KeyboardUse(int fd, bool isTerminal);
void KeyboardInstallBreakHandler();
// A Ctrl-Break waits to be taken (the host's own waits look at it).
bool KeyboardBreakPending();
// Takes the Ctrl-Break that waits, if one does.
bool KeyboardTakeBreak();
// As if Ctrl-C had been pressed.
void KeyboardNoteBreak();

bool KeyboardPresent();
// A key that is there without a wait: one decoded already, or a Ctrl-Break
// (as Ctrl-C).
bool KeyboardKeyWaiting(uint8_t& key);
// Reads on: a key, nothing yet (a signal came, or a sequence was decoded
// in part or given up: look for a waiting key and read again), or the end of
// the input. With `waitMask`, the wait for a byte runs under that signal
// mask (ppoll), so that a signal the caller held back while it looked at its
// flags still wakes the wait.
enum class KeyboardRead : uint8_t { Key, Again, EndOfInput };
KeyboardRead KeyboardReadOn(uint8_t& key, const sigset_t* waitMask = nullptr);
