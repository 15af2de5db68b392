#pragma once
// Refused: screen/ and serial/ include each other.
#include "screen/console.h"
