#pragma once
// Refused: a room includes the virtual PC's top.
#include "platform/virtual_pc/settings.h"
