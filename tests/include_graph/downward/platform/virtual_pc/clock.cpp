// Refused: the virtual PC reaches into a system room.
#include "platform/posix/life/sleep.h"
