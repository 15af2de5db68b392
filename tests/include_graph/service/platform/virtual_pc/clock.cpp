// The face file of platform/clock.h.
#include "platform/clock.h"
