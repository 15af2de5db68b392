#pragma once
// Tells RIPscrip terminals apart.
#include "base/short_string.h"

// The RIPscrip query ESC [ ! and three groups of backspace, blank, backspace.
extern constinit const String RipProbeText;

// True only when the caller's terminal answered the RIPscrip query.
bool DetectRip();
