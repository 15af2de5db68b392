#pragma once
// Taking the ends that the operating system asked for (os/end_requests.h)
// at a safe point of the main flow.
#include "platform/virtual_pc/os/end_requests.h"

// Ends the program through the core's end (platform/core_entries.h) if a
// request waits.
void TakeEndRequest(bool withCtrlBreak = false);
