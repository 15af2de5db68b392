#pragma once
// A thread of the door's own, left to finish by itself, that is known to
// run before its maker goes on. Under Wine, a process that ends while one
// of its threads is still being made can die by a signal or end with 0
// instead of its own exit code, and the door may end at once after it
// makes one (a set-up error, a Ctrl-C during a dial).
#include <functional>

void StartRunningThread(std::function<void()> work);
