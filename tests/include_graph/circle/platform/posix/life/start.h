#pragma once
// Refused: two headers of a room include each other.
#include "platform/posix/life/sleep.h"
