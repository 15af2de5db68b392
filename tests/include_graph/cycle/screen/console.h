#pragma once
// Refused: screen/ and serial/ include each other.
#include "serial/port.h"
