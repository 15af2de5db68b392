// Refused: a room includes a platform service past its face.
#include "platform/clock.h"
